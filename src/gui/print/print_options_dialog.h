#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "gui/widgets/button_hover.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace ui {
struct ButtonTheme;
}  // namespace ui

namespace print {

class PrinterSetup;

// The print options `printselect`: the printer, this question or the whole subject, and
// whether the answers are printed. Accepted when the user pressed 印刷, after print_mode() and
// current_printer have been recorded; any other way out lets the practice clock go on.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int no_button = 99;

    PrintOptionsDialog(ui::ButtonTheme& theme, PrinterSetup& printers, std::function<void()> resume_clock,
                       QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    ui::ControlArray<QRadioButton> Option1;
    ui::ControlArray<QCheckBox> Check1;
    QComboBox* cmb = nullptr;
    ui::ControlArray<ui::ColourButton> cmd;

    void done(int result) override;

    // What 印刷 asked for (see print_mode_for); 0 until it was pressed.
    int print_mode() const { return print_mode_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void build_controls();
    void load();
    void show_whole_entry();
    void option_click(int i);
    void cmd_click(int i);
    void print_click();

    ui::ButtonTheme& theme_;
    int print_mode_ = 0;
    PrinterSetup& printers_;
    std::function<void()> resume_clock_;
    bool printing_ = false;
    std::unique_ptr<display::ButtonHover> hover_;
};

}  // namespace print
