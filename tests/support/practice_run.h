#pragma once

#include <QStringList>
#include <functional>
#include <tuple>

#include "gui/practice/practice_window.h"
#include "gui/practice/result_form.h"
#include "support/open_program.h"
#include "support/seeded_random.h"

namespace testing_support {

// What a result window showed before the test pressed one of its buttons.
struct ResultSeen {
    QString caption;
    QStringList values;  // lbl(4) to lbl(7)
    bool redo_enabled = false;
};

// A running program on a test folder, driven through its real windows, with its chance seeded and
// its time of day set by the test (the date is today's).
class PracticeRun : public OpenProgram {
public:
    explicit PracticeRun(const std::vector<data::BankSubject>& bank = sample_bank(5),
                         const std::map<QString, QVariant>& settings_changes = {}, unsigned seed = 1);

    QTime now{10, 0, 0};

    // Opens the subject chooser as at start-up and picks a subject and order.
    practice::PracticeWindow* choose(const QString& subject, bool random_order = false);
    practice::PracticeWindow* main() const { return application.practice_window(); }

    int shown_number() const;
    int correct_choice() const;
    void answer_right();
    void answer_wrong(int times = 1);
    // The answer button whose caption reads `caption`, visible or not.
    int button_captioned(const QString& caption) const;

    // The next result window records what it shows and presses cmd(button).
    void on_result(int button, ResultSeen* seen = nullptr);
    // The next subject chooser presses cmd(button) (0..4 a subject, 5 quit; -1 its close box).
    void on_subject_form(int button, bool random_order = false);

    // Fresh read of a subject table from the file: number -> (check, skip).
    std::map<int, std::pair<bool, bool>> marks(const QString& table) const;
    QList<int> numbers_in_file(const QString& table) const;
    // (例題番号, outcome, seconds) of every row of a subject's study record, in the order written.
    QList<std::tuple<QString, int, int>> study_rows(const QString& subject) const;
};

}  // namespace testing_support
