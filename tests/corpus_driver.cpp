// Runs the program on one program folder the way a user would try it: start-up, every subject
// in turn (the first from the start-up chooser, the rest from the menu), one answer in each, then
// the practice window's close with the maintenance asked for. It prints what happened, one line
// each, and every message shown; the corpus test runs it as a child process so that a crash or
// a hang is seen from outside.
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "core/app/app_context.h"
#include "gui/app/application.h"
#include "gui/app/guarded_application.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "gui/practice/practice_window.h"
#include "gui/practice/result_form.h"
#include "gui/practice/subject_form.h"
#include "gui/widgets/message_box.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    app::GuardedApplication qt(argc, argv);
    if (argc < 2) {
        return 2;
    }
    ui::set_message_hook([](const ui::Message& m) {
        say("MESSAGE " + QString(m.text).replace('\n', ' ').trimmed());
        return m.buttons == ui::MessageButtons::ok ? ui::MessageAnswer::ok : ui::MessageAnswer::no;
    });
    app::AppContext context(QString::fromLocal8Bit(argv[1]));
    app::Application application(context);

    int subject = 0;
    bool choosing = false;
    QPointer<practice::SubjectForm> startup_form;
    std::function<void()> next;

    // A chooser opened by the program: the start-up one, or one from the menu while a subject
    // is being chosen; any other (after a result) is closed, which restarts the subject.
    QObject::connect(&application, &app::Application::subject_form_shown, [&](practice::SubjectForm* form) {
        if (!startup_form && !application.practice_window()) {
            startup_form = form;
            QTimer::singleShot(0, [&] { next(); });
            return;
        }
        QTimer::singleShot(0, form, [&, form] {
            if (choosing) {
                choosing = false;
                form->cmd[subject]->click();
            }
            if (form) {
                form->close();
            }
        });
    });
    QObject::connect(&application, &app::Application::result_form_shown, [](practice::ResultForm* form) {
        QTimer::singleShot(0, form, [form] { form->cmd[1]->click(); });
    });

    const auto answer_one = [&] {
        practice::PracticeWindow* main = application.practice_window();
        if (!main || !main->isVisible() || !context.db_connection) {
            return;
        }
        for (int k = 1; k <= 6; ++k) {
            if (main->cmd[k]->isVisible() && main->cmd[k]->isEnabled()) {
                say(QString("PRESS %1").arg(k));
                main->cmd[k]->click();
                return;
            }
        }
        say("NOTHING TO PRESS");
    };

    next = [&] {
        if (!context.db_connection) {
            QCoreApplication::quit();
            return;
        }
        if (subject == 5) {
            say("CLOSE");
            context.maintenance_due = true;  // the maintenance reads and checks the whole file
            if (application.practice_window()) {
                application.practice_window()->close();
            }
            QCoreApplication::quit();
            return;
        }
        practice::PracticeWindow* main = application.practice_window();
        say("SUBJECT " + data::subject_tables_on_form()[size_t(subject)]);
        if (!main) {
            QPointer<practice::SubjectForm> form = startup_form ? startup_form.data() : nullptr;
            if (!form) {
                form = new practice::SubjectForm(application);
                form->show();
            }
            form->cmd[subject]->click();
        } else {
            choosing = true;
            main->menu_subject->trigger();
        }
        const practice::Session& session = application.session();
        if (context.db_connection && session.question_rs &&
            session.current_subject == data::subject_tables_on_form()[size_t(subject)]) {
            say(QString("OPENED %1").arg(session.question_rs->record_count()));
            answer_one();
        }
        ++subject;
        QTimer::singleShot(0, [&] { next(); });
    };

    if (!application.start()) {
        say("START REFUSED");
        return 0;
    }
    say("STARTED");
    const int rc = QApplication::exec();
    say(QString("END %1%2").arg(rc).arg(context.database_damaged ? " DAMAGED" : ""));
    return rc;
}
