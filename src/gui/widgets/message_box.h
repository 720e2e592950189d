#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

inline const QString title_app = QStringLiteral(" Soranote");
inline const QString title_confirm = QStringLiteral(" 確認");

enum class MessageIcon { information, question };
enum class MessageButtons { ok, yes_no };
enum class MessageAnswer { ok, yes, no };

struct Message {
    QString text;
    QString title;
    MessageIcon icon;
    MessageButtons buttons;
};

// Shows a modal message box and returns the button pressed.
MessageAnswer message_box(QWidget* parent, const Message& message);

inline MessageAnswer inform(QWidget* parent, const QString& text, const QString& title = title_app) {
    return message_box(parent, {text, title, MessageIcon::information, MessageButtons::ok});
}

inline bool confirm(QWidget* parent, const QString& text, const QString& title = title_confirm) {
    return message_box(parent, {text, title, MessageIcon::question, MessageButtons::yes_no}) ==
           MessageAnswer::yes;
}

// Tests answer message boxes through this hook: while one is set, it receives each message
// instead of a window being shown, and its result is the button pressed.
using MessageHook = std::function<MessageAnswer(const Message&)>;
void set_message_hook(MessageHook hook);

}  // namespace ui
