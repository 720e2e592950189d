#pragma once

#include "core/practice/practice_pass.h"

#include <QDialog>

#include "gui/widgets/button_hover.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QLabel;

namespace ui {
class Windows;
}  // namespace ui

namespace practice {

// The result of a pass: the counts and the three ways on.
class ResultForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int no_button = 9;
    ResultForm(ui::Windows& application, const PassResult& result, QWidget* parent = nullptr);

    ui::ControlArray<QLabel> lbl;
    ui::ControlArray<ui::ColourButton> cmd;

    // Every way out ends here: its buttons, the close box and Escape.
    void done(int r) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void cmd_click(int i);

    ui::Windows& application_;
    PassResult result_;
    ui::MouseMoveWatcher* hover_watcher_;
    std::unique_ptr<display::ButtonHover> hover_;
    int result_hovered_ = no_button;
};

}  // namespace practice
