/*
 * Shows a Message through the test hook or as a QMessageBox. The box's icon, buttons, default and
 * optional check box follow the Message's fields. Afterwards the pressed button is mapped to a
 * MessageAnswer, and the check box state is written back into the Message.
 */
#include "gui/widgets/message_box.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>

namespace ui {

namespace {
MessageHook& hook() {
    static MessageHook installed;
    return installed;
}
}  // namespace

void set_message_hook(MessageHook h) { hook() = std::move(h); }

MessageAnswer message_box(QWidget* parent, Message& message) {
    if (hook()) {
        return hook()(message);
    }
    QMessageBox box(message.icon == MessageIcon::question ? QMessageBox::Question : QMessageBox::Information,
                    message.title, message.text,
                    message.buttons == MessageButtons::yes_no ? QMessageBox::Yes | QMessageBox::No
                                                              : QMessageBox::Ok,
                    parent);
    if (message.buttons == MessageButtons::yes_no) {
        // The Yes and No captions are replaced, with & marking Y and N as access keys.
        box.button(QMessageBox::Yes)->setText("はい(&Y)");
        box.button(QMessageBox::No)->setText("いいえ(&N)");
        if (message.no_is_default) {
            box.setDefaultButton(QMessageBox::No);
        }
    }
    QCheckBox* check = nullptr;
    if (!message.check_caption.isEmpty()) {
        // The box is the check box's parent, so the check box is freed with the box when the
        // function returns.
        check = new QCheckBox(message.check_caption, &box);
        check->setChecked(message.checked);
        box.setCheckBox(check);
    }
    const int answer = box.exec();
    if (check) {
        message.checked = check->isChecked();
    }
    switch (answer) {
        case QMessageBox::Yes:
            return MessageAnswer::yes;
        case QMessageBox::No:
            return MessageAnswer::no;
        // Every answer other than Yes or No, Ok included, comes back as ok.
        default:
            return MessageAnswer::ok;
    }
}

}  // namespace ui
