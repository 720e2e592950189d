#pragma once

#include <QDialog>

#include "gui/widgets/button_hover.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QGroupBox;

namespace ui {
class Windows;
}  // namespace ui

namespace data {
class DataError;
}
class QRadioButton;

namespace practice {

// The subject chooser: five subject buttons, the order options and the quit button.
class SubjectForm : public QDialog {
    Q_OBJECT
public:
    // From the practice window's menu the quit button only closes the form.
    explicit SubjectForm(ui::Windows& application, bool from_menu = false, QWidget* parent = nullptr);

    // A subject was chosen: it is the session's now, and the practice window shows it.
    bool subject_chosen() const { return chosen_; }

    ui::ControlArray<ui::ColourButton> cmd;
    ui::ControlArray<QRadioButton> Option1;
    QGroupBox* frame = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void cmd_click(int i);
    void option_click(int i);
    void choose_subject(int i);
    // Subject i cannot be practised: says why and stays open; a damaged file ends the program
    // without its shutdown.
    void refuse_subject(int i, const data::DataError& error);
    void refuse_subject(int i, const QString& reason);

    ui::Windows& application_;
    const bool from_menu_;
    bool chosen_ = false;
    ui::MouseMoveWatcher* hover_watcher_;
    std::unique_ptr<display::ButtonHover> hover_;
};

}  // namespace practice
