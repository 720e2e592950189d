/*
 * A read-only text display that takes no caret, selection or frame. When focus does reach it, the
 * focus is passed on to the target given to set_focus_target.
 */
#include "gui/widgets/rich_text_box.h"

#include <QMouseEvent>

namespace ui {

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    viewport()->setCursor(Qt::ArrowCursor);
}

void RichTextBox::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void RichTextBox::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    // Focus moves on only to a target that is visible and enabled; with no target, or a hidden or
    // disabled one, it stays in the box.
    if (focus_target_ && focus_target_->isVisible() && focus_target_->isEnabled()) {
        focus_target_->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace ui
