#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "gui/widgets/button_hover.h"
#include "gui/editor/editor_controls.h"
#include "core/editor/editor_input.h"
#include "core/editor/editor_state.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QCheckBox;

namespace ui {
class Windows;
}  // namespace ui

namespace app {
struct AppContext;
}  // namespace app

namespace editor {

// The question editor `question`: browses the questions of the current subject on the open
// question set itself, and creates, changes and deletes them. Every change goes to the file at
// once. A figure is attached by dropping a picture file onto the drop target, or chosen with
// 「図を選ぶ…」.
class QuestionEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int no_button = 10;
    static inline const QString drop_tip = QStringLiteral(" ここにJPEG形式の図をドラッグ&ドロップ ");
    static inline const QString choose_figure_caption = QStringLiteral("図を選ぶ…");

    // The file chooser 「図を選ぶ…」 opens: the desktop's own unless a test put in its own. An
    // empty answer means the user cancelled.
    std::function<QString(QWidget* parent)> choose_figure = choose_figure_on_desktop;
    static QString choose_figure_on_desktop(QWidget* parent);

    explicit QuestionEditor(ui::Windows& application, QWidget* parent = nullptr);

    const QString& edit_mode() const { return form_.edit_mode; }
    bool figure_pending() const { return figure_pending_; }

    void fill_from_record();
    void update_navigation();
    void store_figure();
    void show_stored_figure();

    ui::ControlArray<ui::ColourButton> cmd;
    ui::ControlArray<QLabel> lbl;
    ui::ControlArray<TextBox> txt;
    // 解説 (several lines, the question's mark-up) and 根拠 (one line).
    TextBox* explanation_box = nullptr;
    TextBox* source_box = nullptr;
    LockableComboBox* cmb = nullptr;
    QCheckBox* Check1 = nullptr;
    ui::ControlArray<DropTarget> figurereg;
    // 「図を選ぶ…」: the file chooser for a figure, beside the drop target.
    ui::ColourButton* choose_figure_button = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void load();
    app::AppContext& context();
    RecordPlace record_place();
    void apply_form_state();
    EditorInput input() const;
    void clear_boxes();

    void cmd_click(int i);
    void move_to(int i);
    void new_question();
    void edit_question();
    void register_question();
    void write_to_record();
    void delete_question();
    void quit();

    void check_click();
    void key_press_rule();
    void figure_drop(const QList<QUrl>& urls);
    void choose_figure_file();
    void show_pending_picture(const QImage& picture);
    void clear_pending_picture();


    ui::Windows& application_;
    std::unique_ptr<display::ButtonHover> hover_;
    EditorState form_;
    bool figure_pending_ = false;
    QImage pending_picture_;
    QRect figurereg0_home_;
    // A registration that added a row whose writing failed: the row is given up before the next try.
    bool adding_ = false;
};

}  // namespace editor
