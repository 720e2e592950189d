// An error escaping an event handler ends the program through one message, not a crash.
#include <QTimer>
#include <cstdio>

#include "gui/app/guarded_application.h"
#include "core/data/data_error.h"
#include "support/message_recorder.h"

namespace {
// Counts failed checks; the exit status at the end is nonzero as soon as any check has failed.
int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}
}  // namespace

int main(int argc, char** argv) {
    app::GuardedApplication qt(argc, argv);
    // The checks below read its shown() list, and clear() empties that list between the two runs
    // of the event loop.
    testing_support::MessageRecorder messages;
    bool later_event_ran = false;
    // The zero-delay timer fires first, so the error escapes the very first handler. The 200 ms
    // timer would run next only if the loop kept going after the error.
    QTimer::singleShot(0, [] { throw data::DataError("step: disk I/O error"); });
    QTimer::singleShot(200, [&] { later_event_ran = true; });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });  // a safety net, never reached

    // The loop's return value tells how it ended: 1 is expected from the error, while 2 would mean
    // that only the safety-net timer stopped it.
    const int rc = QApplication::exec();

    check(rc == 1, "the program ends with status 1 after the error");
    check(messages.shown().size() == 1, "exactly one message is shown");
    if (!messages.shown().isEmpty()) {
        const ui::Message& m = messages.shown().first();
        check(m.title == ui::title_app, "the message has the program's title");
        check(m.icon == ui::MessageIcon::information && m.buttons == ui::MessageButtons::ok,
              "information icon and OK");
        check(m.text.contains("step: disk I/O error"), "the message names the error");
        check(m.text.startsWith("エラーが発生したため終了します"), "the message says the program ends");
    }
    check(!later_event_ran, "nothing runs after the error");

    // A failure the user can be told about in plain words: a full disk (SQLite's SQLITE_FULL).
    messages.clear();
    // The second argument, 13, is SQLite's result code for a full disk. With it the expected
    // message is the fixed plain-words text checked below, not the raw error text.
    QTimer::singleShot(0, [] { throw data::DataError("step: database or disk is full", 13); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });
    check(QApplication::exec() == 1, "a full disk ends the program with status 1");
    check(messages.shown().size() == 1, "one message for the full disk");
    if (!messages.shown().isEmpty()) {
        const QString text = messages.shown().first().text;
        check(text == "ディスクがいっぱいで、問題データベースに書き込めません。\n終了します  ",
              "the message says the disk is full");
    }
    std::printf("%s\n", failures == 0 ? "PASS: test_guarded_application" : "FAILED");
    // The exit status lets a test runner see failure without parsing the printed line.
    return failures == 0 ? 0 : 1;
}
