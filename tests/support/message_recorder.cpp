/*
 * Installs a message hook that records every message, sets check boxes from queued states and
 * answers from queued answers, falling back to No for Yes/No questions and OK otherwise; the
 * destructor removes the hook.
 */
#include "support/message_recorder.h"

namespace testing_support {

MessageRecorder::MessageRecorder() {
    ui::set_message_hook([this](ui::Message& m) {
        shown_.append(m);
        if (!m.check_caption.isEmpty() && !checks_.empty()) {
            m.checked = checks_.front();
            checks_.pop_front();
        }
        if (!answers_.empty()) {
            const ui::MessageAnswer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        return m.buttons == ui::MessageButtons::yes_no ? ui::MessageAnswer::no : ui::MessageAnswer::ok;
    });
}

MessageRecorder::~MessageRecorder() { ui::set_message_hook({}); }

}  // namespace testing_support
