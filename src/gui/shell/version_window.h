#pragma once

#include <QDialog>

#include "gui/widgets/control_array.h"

class QLabel;

namespace shell {

// The version window: the title artwork with the version text; any click closes it.
class VersionWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString version_text = QStringLiteral("Version 1.8");
    explicit VersionWindow(QWidget* owner = nullptr);

    ui::ControlArray<QLabel> lbl;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace shell
