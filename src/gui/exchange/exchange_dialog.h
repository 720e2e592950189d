#pragma once

#include <QDialog>
#include <QLabel>
#include <memory>

#include "gui/widgets/button_hover.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QGroupBox;
class QRadioButton;

namespace ui {
struct ButtonTheme;
}  // namespace ui

namespace exchange {

// The last word before questions are read in or written out: what is about to happen, and the
// one choice it leaves: for reading, adding to the present questions or replacing them; for
// writing, the bank folder's text files or CSV files. Accepted by cmd(1).
class ExchangeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { read_in, write_out };
    static constexpr int no_button = 99;

    ExchangeDialog(ui::ButtonTheme& theme, Kind kind, const QString& summary, QWidget* parent = nullptr);

    // True when the second option is chosen: replace, or CSV.
    bool second_option_chosen() const;

    // The summary shown depends on the option: each option's own (for reading, what adding and
    // what replacing would do).
    void set_summaries(const QString& first, const QString& second);

    ui::ControlArray<QLabel> lbl;  // lbl(0) the summary, lbl(1) the warning shown for replacing
    QGroupBox* Frame1 = nullptr;
    ui::ControlArray<QRadioButton> Option1;
    ui::ControlArray<ui::ColourButton> cmd;  // cmd(0) キャンセル, cmd(1) the action

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ui::ButtonTheme& theme_;
    std::unique_ptr<display::ButtonHover> hover_;
};

}  // namespace exchange
