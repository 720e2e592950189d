/*
 * Builds the folder, message recorder, context and application in declaration order, so the hook
 * answers messages from the start, then opens the database or aborts the test. On destruction
 * every top-level window is closed, practice windows discarded first, and pending deferred
 * deletions run.
 */
#include "support/open_program.h"

#include <QApplication>

#include "core/app/open_database.h"
#include "gui/practice/practice_window.h"

namespace testing_support {

OpenProgram::OpenProgram(const std::vector<data::BankSubject>& bank,
                         const std::map<QString, QVariant>& settings_changes)
    : folder(bank, settings_changes),
      context(folder.path()),
      application(context),
      session(application.session()),
      theme(application.theme()) {
    if (app::open_question_database(context) != app::OpenOutcome::opened) {
        qFatal("the test database did not open");
    }
}

OpenProgram::~OpenProgram() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<practice::PracticeWindow*>(w)) {
            main->discard();
        }
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace testing_support
