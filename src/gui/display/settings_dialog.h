#pragma once

#include <QDialog>

#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace app {
struct AppContext;
}

namespace display {

// The settings dialog `setting`: the seven colours, the text size, the bold emphasis of blanks
// and underlines, the error character and the 解説 window. Nothing here can be cancelled: a colour is stored
// when it is chosen, the check boxes when the dialog closes, the size only by "閉じる".
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int colour_count = 7;
    static inline const QString swatch_tip = QStringLiteral(" ダブルクリックして色を選択 ");
    // What a screen reader says of a swatch besides its name: the keys that open it too.
    static inline const QString swatch_keys = QStringLiteral("ダブルクリック、Enter キーまたはスペース キーで色を選択");

    explicit SettingsDialog(app::AppContext& context, QWidget* parent = nullptr);

    // The settings field that swatch i edits.
    static const QString& colour_field(int i);
    // 1 while the pointer has lit "閉じる", 0 otherwise.
    int highlighted() const { return highlighted_; }

    ui::ControlArray<QLabel> lbl;
    ui::ControlArray<QLabel> color;
    ui::ControlArray<QGroupBox> Frame1;
    ui::ControlArray<QCheckBox> Check1;
    QComboBox* cmb = nullptr;
    ui::ColourButton* cmd = nullptr;

    void done(int result) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void build_controls();
    void load();
    void color_double_click(int i);
    void cmd_click();
    void store_check_boxes();
    void cmd_mouse_move();
    void paint_cmd();

    app::AppContext& context_;
    int highlighted_ = 0;
    bool stored_on_close_ = false;
};

}  // namespace display
