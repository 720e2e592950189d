#pragma once

#include <QDialog>
#include <map>
#include <memory>

#include "gui/widgets/button_hover.h"
#include "core/exam/paper_settings.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QSpinBox;

namespace data {
class Connection;
}

namespace exam {

// The settings of the papers, one row per subject: question count, time in minutes and pass
// mark. "保存" stores all five rows at once; "キャンセル" or Escape leaves them as they were.
class PaperSettingsDialog : public QDialog {
    Q_OBJECT
public:
    enum Button { save = 0, cancel = 1 };
    static constexpr int no_button = 9;

    PaperSettingsDialog(data::Connection& connection, QWidget* parent = nullptr);

    // The three boxes of a subject's row.
    QSpinBox* count_box(const QString& subject) const { return rows_.at(subject).count; }
    QSpinBox* minutes_box(const QString& subject) const { return rows_.at(subject).minutes; }
    QSpinBox* pass_mark_box(const QString& subject) const { return rows_.at(subject).pass_mark; }

    ui::ControlArray<ui::ColourButton> cmd;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Row {
        QSpinBox* count = nullptr;
        QSpinBox* minutes = nullptr;
        QSpinBox* pass_mark = nullptr;
    };
    void store();

    data::Connection& connection_;
    std::map<QString, Row> rows_;
    int hovered_ = no_button;
    ui::MouseMoveWatcher* hover_watcher_ = nullptr;
    std::unique_ptr<display::ButtonHover> hover_;
};

}  // namespace exam
