#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "core/search/question_search.h"
#include "core/study/study_record.h"
#include "gui/widgets/button_hover.h"
#include "gui/widgets/colour_button.h"
#include "gui/widgets/control_array.h"

class QLineEdit;
class QTableView;

namespace app {
struct AppContext;
}  // namespace app

namespace ui {
class ValueLabel;
}  // namespace ui

namespace search {

class ResultModel;

// 問題検索: a phrase typed is looked for in every question of the five subjects as it is typed;
// the results show subject, 例題番号 and the text around the hit. Enter or a double-click on a
// result (or 練習する) closes the window to practise the found questions of that subject, the
// chosen one first.
class SearchWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int no_button = 10;
    enum Button { practise_button = 0, close_button = 1 };

    SearchWindow(app::AppContext& context, QWidget* parent = nullptr);
    ~SearchWindow() override;

    // Set when the window was closed to practise a found question.
    const std::optional<study::WeakPassRequest>& found_pass() const { return found_pass_; }
    // Looks the typed phrase up now rather than after the short pause (the window's own timer).
    void search_now();
    const std::vector<Hit>& hits() const;
    const QuestionIndex& index() const { return index_; }

    QLineEdit* query = nullptr;
    ui::ValueLabel* count = nullptr;
    QTableView* results = nullptr;
    ui::ControlArray<ui::ColourButton> cmd;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_controls();
    void apply_theme();
    void practise(int row);

    app::AppContext& context_;
    QuestionIndex index_;
    ResultModel* model_ = nullptr;
    QTimer pause_;
    std::optional<study::WeakPassRequest> found_pass_;
    int hovered_ = no_button;
    std::unique_ptr<display::ButtonHover> hover_;
    ui::MouseMoveWatcher* hover_watcher_ = nullptr;
};

}  // namespace search
