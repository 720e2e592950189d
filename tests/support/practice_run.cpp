/*
 * Drives the program through its real windows for tests. The constructor seeds the program's
 * random source and makes its clock return today's date at the adjustable `now` time. choose
 * clicks an order and a subject on a fresh subject form, and the answer helpers click
 * practice-window buttons against the correct choice read from session.question_rs. on_result and
 * on_subject_form arm one-shot handlers for the next such window, so they must be called before
 * the action that shows it. marks, numbers_in_file and study_rows open their own connection to
 * read what the database file holds.
 */
#include "support/practice_run.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "gui/practice/subject_form.h"

namespace testing_support {

PracticeRun::PracticeRun(const std::vector<data::BankSubject>& bank,
                         const std::map<QString, QVariant>& settings_changes, unsigned seed)
    : OpenProgram(bank, settings_changes) {
    context.random = std::make_unique<SeededRandom>(seed);
    // The lambda captures this and builds the date on every call, so changing `now` later moves
    // the program's clock for all later reads.
    context.now = [this] { return QDateTime(QDate::currentDate(), now); };
}

practice::PracticeWindow* PracticeRun::choose(const QString& subject, bool random_order) {
    auto* form = new practice::SubjectForm(application);
    form->show();
    // Index 0 is fixed order and 1 is random order; the order is clicked before the subject so it
    // is already set when the subject button is pressed.
    form->Option1[random_order ? 1 : 0]->click();
    // Subjects are matched by button caption; if none matches, nothing is clicked and the result
    // is whatever main() returns.
    for (const auto& [i, b] : form->cmd.members()) {
        if (b->text() == subject) {
            b->click();
            break;
        }
    }
    return main();
}

// toInt gives 0 if lbl[6] does not hold a number.
int PracticeRun::shown_number() const { return main()->lbl[6]->text().toInt(); }

int PracticeRun::correct_choice() const {
    return session.question_rs->value(data::field::correct).toInt();
}

// This relies on cmd indices 1..5 matching the stored correct value.
void PracticeRun::answer_right() { main()->cmd[correct_choice()]->click(); }

void PracticeRun::answer_wrong(int times) {
    const int right = correct_choice();
    // Buttons 1..5 are walked in order, skipping the right one and any hidden or disabled button.
    // Example: with right = 3 and times = 2, buttons 1 and 2 are clicked if both are usable. At
    // most four wrong buttons exist, so any extra times are ignored.
    for (int k = 1; k <= 5 && times > 0; ++k) {
        if (k != right && main()->cmd[k]->isVisible() && main()->cmd[k]->isEnabled()) {
            main()->cmd[k]->click();
            --times;
        }
    }
}

int PracticeRun::button_captioned(const QString& caption) const {
    for (int k = 1; k <= 5; ++k) {
        if (main()->cmd[k]->text() == caption) {
            return k;
        }
    }
    // 0 means no caption matched, since answer buttons are numbered 1..5.
    return 0;
}

void PracticeRun::on_result(int button, ResultSeen* seen) {
    // The connection lives in a shared_ptr so that the lambda's copy can disconnect itself on the
    // first emission, which makes the handler fire once only.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&application, &app::Application::result_form_shown, [=](practice::ResultForm* form) {
        QObject::disconnect(*connection);
        if (seen) {
            seen->caption = form->windowTitle();
            // Labels 4..7 are appended in order; `seen` must still exist when the form appears.
            for (int i = 4; i <= 7; ++i) {
                seen->values << form->lbl[i]->text();
            }
            seen->redo_enabled = form->cmd[0]->isEnabled();
        }
        // A zero timer defers the click to the event loop, so it runs after the signal handler
        // returns rather than inside the emitting code.
        QTimer::singleShot(0, form->cmd[button], &QPushButton::click);
    });
}

void PracticeRun::on_subject_form(int button, bool random_order) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&application, &app::Application::subject_form_shown, [=](practice::SubjectForm* form) {
        QObject::disconnect(*connection);
        // Same one-shot pattern; the order and the button are both clicked in the deferred call,
        // and a negative button closes the form instead.
        QTimer::singleShot(0, form, [form, button, random_order] {
            form->Option1[random_order ? 1 : 0]->click();
            if (button < 0) {
                form->close();
            } else {
                form->cmd[button]->click();
            }
        });
    });
}

std::map<int, std::pair<bool, bool>> PracticeRun::marks(const QString& table) const {
    // A separate connection reads the file itself rather than the running session's recordsets.
    auto c = data::Connection::open(folder.database(), test_password);
    auto rs = data::open_recordset(*c, table);
    std::map<int, std::pair<bool, bool>> out;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
        // If two rows share a number, the later row overwrites the earlier one.
        out[rs->value(data::field::number).toInt()] = {rs->flag(data::field::check), rs->flag(data::field::skip)};
    }
    return out;
}

QList<int> PracticeRun::numbers_in_file(const QString& table) const {
    auto c = data::Connection::open(folder.database(), test_password);
    auto rs = data::open_recordset(*c, table);
    // The sort gives the numbers in example-number order rather than table order.
    rs->sort(data::field::example_number);
    QList<int> out;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
        out << rs->value(data::field::number).toInt();
    }
    return out;
}

QList<std::tuple<QString, int, int>> PracticeRun::study_rows(const QString& subject) const {
    auto c = data::Connection::open(folder.database(), test_password);
    using namespace data;
    // Identifiers are quoted; the subject serves both as the joined table name and as the bound
    // filter value, and ordering by rowid gives insertion order.
    Statement rows = c->prepare("select q." + quoted(field::example_number) + ", r." + quoted(field::outcome) + ", r." +
                                quoted(field::seconds_spent) + " from " + quoted(table::study_record) + " r join " +
                                quoted(subject) + " q on q." + quoted(field::question_id) + " = r." +
                                quoted(field::question_id) + " where r." + quoted(field::subject) +
                                " = ? order by r.rowid");
    rows.bind(1, subject);
    QList<std::tuple<QString, int, int>> out;
    while (rows.step()) {
        // Outcome and seconds are read as 64-bit values and narrowed to int.
        out << std::make_tuple(rows.column(0).toString(), int(rows.column(1).toLongLong()),
                               int(rows.column(2).toLongLong()));
    }
    return out;
}

}  // namespace testing_support
