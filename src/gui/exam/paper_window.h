#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>

#include "gui/widgets/button_hover.h"
#include "core/exam/countdown.h"
#include "core/exam/paper.h"
#include "core/exam/paper_deal.h"
#include "core/exam/paper_settings.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTreeWidget;

namespace ui {
class Windows;
}  // namespace ui

namespace app {
struct AppContext;
}  // namespace app

namespace data {
class Recordset;
}

namespace ui {
class RichTextBox;
class RectangleShape;
class MoveSurface;
}  // namespace ui

namespace practice {
class QuestionView;
}  // namespace practice

namespace exam {

class PaperSettingsDialog;

// The mock paper on the current subject: a start screen, the paper under a countdown with no
// feedback, then the score, the review of every question and the subject's earlier papers.
// Nothing is written to the file until the paper is over, so a paper cut short leaves no trace.
class PaperWindow : public QDialog {
    Q_OBJECT
public:
    enum class Page { start = 0, paper = 1, result = 2 };
    // Buttons of `cmd`.
    enum Button {
        answer_first = 1,  // 1..5: the answer rows
        previous = 6,
        next = 7,
        hand_in = 8,
        start = 9,
        settings = 10,
        close_start = 11,
        back_to_result = 12,
        close_result = 13,
        flagged_to_bookmarks = 14,  // 見直しの問題を★に追加, on the result page
    };
    static constexpr int no_button = 20;

    explicit PaperWindow(ui::Windows& application, QWidget* parent = nullptr);
    ~PaperWindow() override;

    Page page() const;
    // The paper being sat or last sat; nullptr before the first start.
    const Paper* paper() const { return paper_ ? &*paper_ : nullptr; }
    const PaperSettings& paper_settings() const { return settings_; }
    int bank_size() const;
    int current() const { return current_; }
    bool reviewing() const { return reviewing_; }
    bool timed_out() const { return timed_out_; }
    const Countdown& countdown() const { return countdown_; }

    // Shows question i of the paper (in review once the paper is over).
    void show_question(int i);

    QStackedWidget* pages = nullptr;
    QLabel* start_title = nullptr;
    QLabel* start_info = nullptr;
    QLabel* start_note = nullptr;
    QLabel* question_heading = nullptr;
    QLabel* countdown_label = nullptr;
    QLabel* review_info = nullptr;
    QCheckBox* review_flag = nullptr;
    QListWidget* question_list = nullptr;
    ui::RichTextBox* txt = nullptr;
    ui::ControlArray<QLabel> choice;
    ui::ControlArray<ui::ColourButton> cmd;
    QLabel* score_label = nullptr;
    QLabel* verdict_label = nullptr;
    QLabel* detail_label = nullptr;
    QTreeWidget* review_list = nullptr;
    QTreeWidget* start_history = nullptr;
    QTreeWidget* result_history = nullptr;
    // In review only: the explanation and source of the question shown.
    QLabel* explanation_heading = nullptr;
    ui::RichTextBox* explanation_box = nullptr;
    QLabel* source_label = nullptr;
    QTimer clock_timer;

signals:
    void settings_dialog_shown(exam::PaperSettingsDialog* dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    app::AppContext& context();
    QWidget* build_start_page();
    QWidget* build_paper_page();
    QWidget* build_result_page();
    ui::MoveSurface* make_surface();
    ui::ColourButton* make_button(int index, const QString& caption, QWidget* parent, const QRect& where);
    void apply_theme();
    void load_start_page();
    void fill_history(QTreeWidget* list);
    void open_settings();
    void start_paper();
    void clock_tick();
    void answer_choice(int k);
    void paint_rows();
    void refresh_question_list();
    void hand_in_clicked();
    // A yes/no question while the paper runs.
    bool ask(const QString& text);
    void finish(bool timed_out);
    void note_time_spent();
    void fill_review_list();
    // The window's height: taller while a question is reviewed, for its explanation.
    void fit_to_page();
    void show_explanation(const PaperQuestion& q);
    void refresh_bookmark_button();
    void bookmark_flagged_questions();
    void close_figure();
    void cmd_click(int i);
    bool may_leave();

    ui::Windows& application_;
    // The rows of the questions of the paper under way, in its order.
    std::unique_ptr<data::Recordset> paper_rs_;
    // The questions of the subject a paper may hold (those with a usable answer).
    PaperBank bank_;
    PaperSettings settings_;
    std::optional<Paper> paper_;
    Countdown countdown_;
    int current_ = 0;
    qint64 shown_at_used_ = 0;  // countdown seconds used when the current question was shown
    bool reviewing_ = false;
    bool timed_out_ = false;
    bool closing_ = false;
    bool asking_ = false;  // a yes/no question is open over the paper
    int hovered_ = no_button;
    ui::MouseMoveWatcher* hover_watcher_ = nullptr;
    std::unique_ptr<display::ButtonHover> hover_;
    std::vector<ui::MoveSurface*> surfaces_;
    ui::RectangleShape* shape_ = nullptr;
    practice::QuestionView* view_ = nullptr;
};

}  // namespace exam
