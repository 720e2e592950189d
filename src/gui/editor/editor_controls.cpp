/*
 * Provides three editor widgets. TextBox is a plain text edit that can be one line,
 * length-limited, locked read-only and kept away from the input method. LockableComboBox refuses
 * its popup, keys and wheel while locked. DropTarget takes drags that carry URLs and reports them
 * through files_dropped. TextBox checks its limit after every text change in enforce_limit,
 * against last_length_. set_text raises adjusting_ so that text set by the program skips the check
 * and becomes the new baseline.
 */
#include "gui/editor/editor_controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QWheelEvent>

namespace editor {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    // textChanged fires for typing, pasting and setPlainText alike; adjusting_ is what lets
    // enforce_limit tell the program's own changes apart.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { enforce_limit(); });
}

void TextBox::set_text(const QString& text) {
    adjusting_ = true;
    setPlainText(text);
    adjusting_ = false;
    // Set after the guard is lowered, so the loaded length, even one over the limit, is what the
    // next edit is measured against.
    last_length_ = int(text.size());
}

void TextBox::set_single_line() {
    single_line_ = true;
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
}

void TextBox::set_locked(bool locked) {
    // Unlocking turns the input method on again; a box that takes none keeps it off.
    setReadOnly(locked);
    if (input_method_off_) {
        setAttribute(Qt::WA_InputMethodEnabled, false);
    }
}

void TextBox::set_input_method_off() {
    input_method_off_ = true;
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The platform's input method asks whether it is wanted here; the text edit would say yes
    // whenever it is writable.
    if (input_method_off_ && query == Qt::ImEnabled) {
        return false;
    }
    return QPlainTextEdit::inputMethodQuery(query);
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    if (single_line_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // An ignored key goes on to the parent widget instead of putting a line break into the
        // box.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextBox::insertFromMimeData(const QMimeData* source) {
    if (!single_line_ || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // "\r\n" is replaced first so that a CR-LF pair becomes one blank rather than two.
    text.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
    insertPlainText(text);
}

void TextBox::enforce_limit() {
    if (adjusting_) {
        return;
    }
    const int length = int(toPlainText().size());
    // A text that was already longer may be shortened but not lengthened.
    const int allowed = std::max(max_length_, last_length_);
    if (max_length_ > 0 && length > allowed) {
        // What goes beyond the limit is cut from what was just put in, which ends at the cursor.
        QTextCursor cursor = textCursor();
        // Example: limit 10, last length 8, five characters pasted at the end make 13, so allowed
        // is 10 and excess is 3. The three characters before the cursor at 13 are removed. The min
        // keeps the selection from running past the start.
        const int excess = std::min(length - allowed, cursor.position());
        // removeSelectedText fires textChanged again; the flag makes that nested call return at
        // once.
        adjusting_ = true;
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
        cursor.removeSelectedText();
        adjusting_ = false;
        last_length_ = int(toPlainText().size());
        return;
    }
    last_length_ = length;
}

void LockableComboBox::showPopup() {
    if (!locked_) {
        QComboBox::showPopup();
    }
}

void LockableComboBox::keyPressEvent(QKeyEvent* event) {
    if (locked_) {
        // Ignored, the key goes to the parent and the current item stays as it was.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LockableComboBox::wheelEvent(QWheelEvent* event) {
    if (locked_) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

DropTarget::DropTarget(QWidget* parent) : QLabel(parent) {
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
}

void DropTarget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void DropTarget::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void DropTarget::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        return;
    }
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // A zero-delay timer emits once control is back in the event loop, after dropEvent has
    // returned and the drag is over.
    QTimer::singleShot(0, this, [this, urls] { emit files_dropped(urls); });
}

}  // namespace editor
