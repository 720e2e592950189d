#pragma once

#include <QDialog>
#include <memory>

#include "gui/widgets/colour_button.h"

class QLabel;

namespace app {
struct AppContext;
}  // namespace app

namespace data {
class Recordset;
}  // namespace data

namespace practice {
class QuestionView;
}  // namespace practice

namespace study {

// One question of the record shown for review, as a paper's review shows it: the text with its
// mark-up, the choices in their own order with the right one marked, and the figure beside them.
// Nothing can be answered; 閉じる, Enter or Escape close it.
class QuestionReview : public QDialog {
    Q_OBJECT
public:
    // The question `question_id` of `subject`; `found()` is false when the subject no longer
    // holds it.
    QuestionReview(app::AppContext& context, const QString& subject, qint64 question_id, QWidget* parent = nullptr);
    ~QuestionReview() override;

    bool found() const { return found_; }

    QLabel* heading = nullptr;
    QLabel* answer_info = nullptr;
    QLabel* figure = nullptr;  // hidden when the question has no figure
    practice::QuestionView* view = nullptr;
    ui::ColourButton* close_button = nullptr;

private:
    std::unique_ptr<data::Recordset> question_;
    bool found_ = false;
};

}  // namespace study
