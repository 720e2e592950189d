#pragma once

#include <QList>
#include <deque>

#include "gui/widgets/message_box.h"

namespace testing_support {

// Answers message boxes for a test and keeps what they said. Unqueued questions are answered
// with OK (or No for a Yes/No question).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    void queue(ui::MessageAnswer answer) { answers_.push_back(answer); }
    // The state the next message with a check box leaves it in (unqueued: as it was shown).
    void queue_check(bool checked) { checks_.push_back(checked); }
    const QList<ui::Message>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    QList<ui::Message> shown_;
    std::deque<ui::MessageAnswer> answers_;
    std::deque<bool> checks_;
};

}  // namespace testing_support
