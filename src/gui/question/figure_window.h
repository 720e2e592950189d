#pragma once

#include <QImage>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace data {
class Recordset;
}

namespace practice {

// The bytes of a figure as a picture (JPEG, BMP, PNG and the other formats Qt reads, told apart
// by their content). A null image when the bytes are no readable picture or claim a size no
// figure has.
QImage decode_figure(const QByteArray& bytes);

// The figure window `figure`: the figure of the current question in a small window that floats
// in the bottom-right corner of the screen and leaves the keyboard where it was. It shows one
// figure for its whole life; the next figure gets a new window.
class FigureWindow : public QWidget {
    Q_OBJECT
public:
    // Shown instead of the picture when the figure cannot be read.
    static inline const QString unreadable_note = QStringLiteral("この問題の図を表示できません");

    // `focus_home` names the control that keeps the keyboard while the figure is up (the
    // practice window's quit button); it may answer nullptr when there is none.
    // `record` is the question set whose current question is shown; without one the window
    // shows the note.
    // `title` replaces the question's number in the title bar (a paper numbers its questions
    // itself); `keep_clear` names a screen area the window must leave uncovered.
    FigureWindow(data::Recordset* record, std::function<QWidget*()> focus_home, QWidget* parent = nullptr,
                 const QString& title = {}, std::function<QRect()> keep_clear = {});

    // False when the figure could not be read and the note stands in its place.
    bool figure_shown() const { return figure_shown_; }
    // The stored bytes of the figure on show (empty when there is none or it could not be read).
    const QByteArray& figure_bytes() const { return figure_bytes_; }

    QLabel* figureshow = nullptr;
    QTimer Timer;

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void show_note();
    void place();
    QMargins frame_margins() const;
    void hand_focus_back();

    std::function<QWidget*()> focus_home_;
    QString title_;
    std::function<QRect()> keep_clear_;
    data::Recordset* record_ = nullptr;
    QByteArray figure_bytes_;
    QImage picture_;
    bool figure_shown_ = false;
    QMargins placed_with_;
};

}  // namespace practice
