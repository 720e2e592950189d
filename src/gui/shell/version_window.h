#pragma once

#include <QDialog>

#include "gui/widgets/control_array.h"

class QLabel;

namespace shell {

// The version window: the title artwork with the version text; any click closes it.
class VersionWindow : public QDialog {
    Q_OBJECT
public:
    // "Version " and the program's version.
    static const QString version_text;
    explicit VersionWindow(QWidget* owner = nullptr);

    ui::ControlArray<QLabel> lbl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace shell
