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
    // A question whose "yes" cannot be undone starts on "いいえ", so that Enter alone loses nothing.
    bool no_is_default = false;
    // A check box under the text when its caption is given; `checked` is its state, set before
    // the box is shown and read back once it has been answered.
    QString check_caption = {};
    bool checked = false;
};

// Shows a modal message box and returns the button pressed; a check box leaves its final state
// in `message.checked`.
MessageAnswer message_box(QWidget* parent, Message& message);
inline MessageAnswer message_box(QWidget* parent, Message&& message) { return message_box(parent, message); }

inline MessageAnswer inform(QWidget* parent, const QString& text, const QString& title = title_app) {
    return message_box(parent, {text, title, MessageIcon::information, MessageButtons::ok});
}

inline bool confirm(QWidget* parent, const QString& text, const QString& title = title_confirm) {
    return message_box(parent, {text, title, MessageIcon::question, MessageButtons::yes_no}) ==
           MessageAnswer::yes;
}

// Tests answer message boxes through this hook: while one is set, it receives each message
// instead of a window being shown, and its result is the button pressed (it may tick the check box).
using MessageHook = std::function<MessageAnswer(Message&)>;
void set_message_hook(MessageHook hook);

}  // namespace ui
