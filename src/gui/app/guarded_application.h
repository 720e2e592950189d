#pragma once

#include <QApplication>

namespace app {

// The program's QApplication. An error that escapes an event handler (the database failing in
// the middle of a pass, say) is not allowed to tear the process down: it is shown in one message
// box and the program ends, every write made before it already safe in the file.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // The message shown for an error that ended the program.
    static QString error_message(const char* what);
    // The message for a failure whose cause the user can be told in plain words.
    static QString ended_because(const QString& reason);
};

}  // namespace app
