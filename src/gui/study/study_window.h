#pragma once

#include <QDialog>
#include <QTableWidget>
#include <memory>
#include <optional>

#include "gui/widgets/button_hover.h"
#include "core/study/readiness.h"
#include "core/study/study_figures.h"
#include "core/study/study_record.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QChartView;
class QLabel;
class QSpinBox;

namespace app {
struct AppContext;
}  // namespace app

namespace study {

class QuestionReview;

// 学習記録: the figures of the five subjects, the daily chart and the weakest questions of the
// chosen one, and from there a weak-question pass or the clearing of that subject's record.
class StudyWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int chart_days = 30;
    static constexpr int weak_list_length = 50;
    static constexpr int no_button = 10;

    // `today` is the day the 7- and 30-day figures end on.
    StudyWindow(app::AppContext& context, const QString& current_subject, const QDate& today, QWidget* parent = nullptr);

    // Set when the window was closed to start a weak-question pass.
    const std::optional<WeakPassRequest>& weak_pass() const { return weak_pass_; }
    const QString& chosen_subject() const { return chosen_; }
    void choose_subject(const QString& subject);
    // What 記録を消去 asks: what goes, what stays, that it cannot be undone.
    static QString clear_question_text(const QString& subject, int answers, int papers);

    QTableWidget* summary = nullptr;
    QTableWidget* weak_list = nullptr;
    QChartView* chart = nullptr;
    QLabel* weak_caption = nullptr;
    QTableWidget* paper_list = nullptr;  // the chosen subject's mock papers, newest first
    QLabel* paper_caption = nullptr;
    QSpinBox* retention = nullptr;  // 目標記憶率 in per cent
    QLabel* retention_caption = nullptr;
    QLabel* calibration = nullptr;  // the chosen subject's back-test
    ui::ControlArray<ui::ColourButton> cmd;

signals:
    void question_review_shown(study::QuestionReview* review);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void build_controls();
    void apply_theme();
    void load_figures();
    void show_chosen();
    void draw_chart(const SubjectRecord& record, const Readiness& readiness);
    void fill_review_cells();
    void retention_changed(int percent);
    void fill_weak_list(const SubjectRecord& record);
    void fill_paper_list();
    void cmd_click(int i);
    void practise_weak();
    void practise_bookmarked();
    void clear_chosen_record();
    void review_weak(int row);

    app::AppContext& context_;
    QString current_subject_;
    QDate today_;
    QString chosen_;
    std::vector<SubjectRecord> records_;
    std::vector<Readiness> readiness_;  // beside records_, subject by subject
    std::optional<WeakPassRequest> weak_pass_;
    int hovered_ = no_button;
    std::unique_ptr<display::ButtonHover> hover_;
    ui::MouseMoveWatcher* hover_watcher_ = nullptr;
};

}  // namespace study
