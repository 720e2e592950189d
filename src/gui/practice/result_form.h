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
    // `after_wrong_ones_pass`: the pass was itself one of the wrong ones again, and closing the
    // window without a choice then goes on as that choice did.
    ResultForm(ui::Windows& application, const PassResult& result, bool after_wrong_ones_pass,
               QWidget* parent = nullptr);

    // The trainee asked for the wrong ones again.
    bool wrong_ones_again() const { return again_; }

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
    bool again_;
    ui::MouseMoveWatcher* hover_watcher_;
    std::unique_ptr<display::ButtonHover> hover_;
    int result_hovered_ = no_button;
};

}  // namespace practice
