#pragma once

class QCheckBox;

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <array>

#include "gui/widgets/button_hover.h"
#include <optional>

#include "core/practice/practice_pass.h"
#include "gui/question/question_view.h"
#include "core/study/study_record.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"
#include "gui/widgets/rich_text_box.h"
#include "gui/widgets/shapes.h"

namespace ui {
class Windows;
}  // namespace ui

namespace app {
struct AppContext;
}  // namespace app

namespace practice {

struct Session;
class ExplanationWindow;

// The practice window `main`: one question at a time, its answer rows, the progress strip and
// the clock. Loaded by the first subject choice and kept until the program ends.
class PracticeWindow : public QMainWindow {
    Q_OBJECT
public:
    // The label whose double-click reveals the question editor, and for how long it listens.
    static constexpr int unlock_label = 9;
    static constexpr int unlock_window_seconds = 5;
    static constexpr int no_button = 10;

    explicit PracticeWindow(ui::Windows& application, QWidget* parent = nullptr);

    // Starts a pass on the current subject. A whole pass runs over the question set as it
    // stands; the other kinds open their own.
    void start_pass(const PassSetup& setup);
    // A pass over the given questions of a subject (the weak-question pass of 学習記録); it runs
    // like a redo pass, in the order set on the subject chooser.
    void start_weak_pass(const study::WeakPassRequest& request);
    // A pass of the chosen subject's questions due for review, most overdue first; says so
    // when none is due.
    void start_review_pass();
    // The ★ box follows the question shown; without one it is off and cannot be used.
    void refresh_bookmark();
    // The pass that follows when the subject's questions were changed (editor, import): the
    // order the pass under way ended with.
    PassSetup restart_setup() const;
    void show_question();
    void render_question_text();
    void next_question();
    void apply_theme();
    void show_error_character();
    // Closes the window without its closing steps (the database is already closed).
    void discard();

    int pass_count() const { return pass_ ? pass_->dealt_count() : 0; }
    qint64 elapsed_seconds() const { return pass_ ? pass_->clock().elapsed() : 0; }
    const PracticePass* pass() const { return pass_ ? &*pass_ : nullptr; }
    // Off, answers leave no study record, for this pass and the ones after it (the benchmark
    // compares the two).
    void set_recording(bool on);
    int error_picture_index() const { return error_picture_index_; }
    bool editor_unlock_open() const { return editor_unlock_open_; }
    const QString& caption_prefix() const { return caption_prefix_; }
    // The row (1..5) an answer button stands in; 0 when it is hidden.
    int row_of(int k) const;

    QuestionView* view_ = nullptr;
    ui::RichTextBox* txt = nullptr;
    ui::RectangleShape* shape = nullptr;
    ui::ControlArray<QLabel> lbl;
    ui::ControlArray<ui::ColourButton> cmd;
    ui::ControlArray<QLabel> Picture1;
    // Says why the question on screen cannot be answered; hidden otherwise.
    QLabel* note = nullptr;
    std::array<QTimer, 4> timer;
    QAction* menu_print = nullptr;
    QAction* menu_subject = nullptr;
    QAction* menu_exam = nullptr;
    QAction* menu_setting = nullptr;
    QAction* menu_version = nullptr;
    QAction* menu_question = nullptr;
    QAction* menu_study = nullptr;
    QAction* menu_review = nullptr;
    QAction* menu_search = nullptr;
    // ★: marks the question shown, kept by its identity (key B).
    QCheckBox* bookmark = nullptr;
    QAction* menu_import = nullptr;
    QAction* menu_export = nullptr;
    // 解説: the explanation of the question just answered right (key E brings it up and away).
    ExplanationWindow* explanation_window = nullptr;
    // Key E: shows the explanation held when it is away, takes it away when it is up.
    void toggle_explanation();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void build_menu();
    void load();
    app::AppContext& context();
    Session& session();
    bool on_question() const;
    void set_skip_available(bool available);

    // The whole subject in the order chosen on the subject chooser.
    PassSetup chosen_setup() const;
    void hide_rows();

    void cmd_click(int i);
    void answer(int k);
    void skip_question();
    void quit_clicked();
    bool finish_pass();
    void clear_marks_of_question_set();

    // Runs a modal window with the clock standing still; the count goes on afterwards.
    template <class Modal>
    void with_clock_stopped(Modal modal) {
        timer[0].stop();
        modal();
        timer[0].start();
    }
    void timer_tick(int i);
    void clock_tick();
    void menu_subject_click();
    void label_double_click(int i);


    ui::Windows& application_;
    ui::MoveSurface* surface_ = nullptr;
    ui::MouseMoveWatcher* hover_watcher_ = nullptr;
    std::unique_ptr<display::ButtonHover> hover_;
    QString caption_prefix_;
    std::optional<PracticePass> pass_;
    bool recording_ = true;
    int error_picture_index_ = 0;
    bool editor_unlock_open_ = false;
    int unlock_ticks_ = 0;
    bool quit_by_keyboard_ = false;
    bool discarding_ = false;
};

}  // namespace practice
