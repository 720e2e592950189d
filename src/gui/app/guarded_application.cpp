#include "gui/app/guarded_application.h"

#include <exception>

#include "core/data/data_error.h"
#include "gui/widgets/message_box.h"

namespace app {

QString GuardedApplication::error_message(const char* what) {
    return "エラーが発生したため終了します\n" + QString::fromUtf8(what) + "  ";
}

QString GuardedApplication::ended_because(const QString& reason) {
    return reason + "。\n終了します  ";
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const data::DataError& e) {
        // A full disk, a read-only file or a damaged file is no fault of the program: the user is
        // told what happened. The write that failed was undone by the database itself.
        const QString reason = data::plain_reason(e);
        ui::inform(nullptr, reason.isEmpty() ? error_message(e.what()) : ended_because(reason));
    } catch (const std::exception& e) {
        ui::inform(nullptr, error_message(e.what()));
    } catch (...) {
        ui::inform(nullptr, error_message("unknown error"));
    }
    // Every event loop is left, so main() returns and the program ends normally.
    QCoreApplication::exit(1);
    return false;
}

}  // namespace app
