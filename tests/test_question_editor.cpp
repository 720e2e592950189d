// The question editor on a running program: browsing, new, edit, delete and quit with their
// questions, the file changed at once, hover, figures dropped as files, and the way back to
// the practice window.
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodQueryEvent>
#include <QDir>
#include <QMimeData>
#include <QWindow>
#include <QtTest>
#include <qtestspontaneevent.h>

#include "gui/app/application.h"
#include "core/data/connection.h"
#include "core/data/schema.h"
#include "gui/editor/question_editor.h"
#include "gui/question/figure_window.h"
#include "gui/practice/practice_window.h"
#include "support/gui_helpers.h"
#include "support/practice_run.h"
#include "gui/widgets/colour.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/twips.h"

using namespace testing_support;
using editor::QuestionEditor;
using practice::PracticeWindow;
using ui::MessageAnswer;

namespace {
// Every editor test works on this subject table.
const QString law = QStringLiteral("航空法規");
// Red and blue differ by far more than the tolerance of close_to, so a stored figure shows which
// picture it came from.
const QColor red(220, 30, 30);
const QColor blue(30, 60, 220);

// Question 2 has a figure and question 4 the fixed-pitch font; ten questions in all.
std::vector<data::BankSubject> editor_bank() {
    // The checks below expect question n to read "問題 n", choice k to read "選択肢 n-k", the example
    // number to be 100 + n and the answer 1 + n % 5; question 3, for one, has answer 4.
    auto bank = sample_bank(10);
    for (auto& s : bank) {
        if (s.table_name == law) {
            // Index 1 is question 2 and index 3 is question 4.
            s.questions[1].figure = picture_bytes("JPG", {60, 40}, blue);
            s.questions[3].fixed_pitch = true;
        }
    }
    return bank;
}

// One subject row as stored: number, question text, choice 1, example number, answer, the two
// flags and the raw figure bytes.
struct Stored {
    qint64 number = 0;
    QString text;
    QString choice1;
    QString example;
    int correct = 0;
    bool fixed = false;
    bool check = false;
    QByteArray figure;
};

// The subject table as the file holds it now, read through a connection of its own.
QList<Stored> stored(const PracticeRun& run) {
    // A connection of its own sees only what the editor has written to the file, not what the
    // editor holds on screen.
    auto c = data::Connection::open(run.folder.database(), test_password);
    auto rs = data::open_recordset(*c, law);
    QList<Stored> out;
    for (rs->move_first(); !rs->eof(); rs->move_next()) {
        namespace f = data::field;
        out << Stored{rs->value(f::number).toLongLong(), rs->text(f::question), rs->text("1"),
                      rs->text(f::example_number), rs->value(f::correct).toInt(), rs->flag(f::fixed_pitch),
                      rs->flag(f::check), rs->value(f::figure).toByteArray()};
    }
    return out;
}

// The numbers in the order the recordset returns them.
QList<qint64> stored_numbers(const PracticeRun& run) {
    QList<qint64> out;
    for (const Stored& s : stored(run)) {
        out << s.number;
    }
    return out;
}

// A number that is not stored yields a default Stored (number 0, empty texts), so a missing
// question fails the comparisons on its values instead of crashing.
Stored stored_question(const PracticeRun& run, qint64 number) {
    for (const Stored& s : stored(run)) {
        if (s.number == number) {
            return s;
        }
    }
    return {};
}

// Appends the index of each enabled button in members() order; "123467" means buttons 0, 5 and 8
// are off. Each index is one digit, so the string reads unambiguously.
QString enabled_buttons(const QuestionEditor* e) {
    QString out;
    for (const auto& [i, b] : e->cmd.members()) {
        if (b->isEnabled()) {
            out += QString::number(i);
        }
    }
    return out;
}

// Types text key by key, Japanese included, as an input method hands it over.
void type_into(QWidget* box, const QString& text) {
    // Each character goes as Key_unknown carrying only its text, so the box inserts it by text, as
    // it does a committed input-method string, and not by key code.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

// Drops files on a drop target as the file manager does, and lets the editor deal with it.
bool drop_files(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    // A refused drag enter returns false before any drop is sent, so a target that rejects files
    // fails the caller's QVERIFY.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Lets posted events run, so work the drop set going has happened before the caller checks.
    QCoreApplication::processEvents();
    return true;
}

// The window's close box, as the window system reports a click on it.
void close_box(QWidget* w) {
    QCloseEvent close;
    // Marked spontaneous and sent to the native window, the event takes the path of a click on the
    // close box rather than of a programmatic close.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(w->windowHandle(), &close);
}

bool close_to(const QColor& a, const QColor& b) {
    // Each channel may be off by 10, enough for JPEG compression; (220, 30, 30) matches (212, 35,
    // 28).
    return qAbs(a.red() - b.red()) <= 10 && qAbs(a.green() - b.green()) <= 10 && qAbs(a.blue() - b.blue()) <= 10;
}

QStringList folder_files(const PracticeRun& run) {
    // Hidden and system files are listed too, sorted by name, so comparing two lists shows any
    // file left behind in the folder.
    return QDir(run.folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
}  // namespace

// run_ is rebuilt for every test by init and cleanup. pictures_ lives as long as the test object,
// so picture files are written over from one test to the next.
class TestQuestionEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<PracticeRun> run_;
    QTemporaryDir pictures_;

    // The practice window on question `at` of the law subject, then the editor opened over it.
    QuestionEditor* open_editor(int at = 1) {
        // Answering right at - 1 times moves practice to question at; the editor then opens on
        // that question.
        PracticeWindow* main = run_->choose(law);
        for (int i = 1; i < at; ++i) {
            run_->answer_right();
        }
        if (main) {
            // The practice window's first timer is stopped so it does not fire while the editor is
            // being tested; choose may return null, hence the check.
            main->timer[0].stop();
        }
        auto* e = new QuestionEditor(run_->application);
        e->show();
        return e;
    }

    QString picture_file(const QString& name, const QByteArray& bytes) {
        QFile f(pictures_.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) {
            // QVERIFY only works in a function that returns void, so a failed write stops the
            // whole run here.
            qFatal("cannot write a test picture");
        }
        f.write(bytes);
        return f.fileName();
    }

    // Counts the figure windows among the top-level widgets that are on screen.
    int visible_figure_windows() const {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            n += qobject_cast<practice::FigureWindow*>(w) && w->isVisible() ? 1 : 0;
        }
        return n;
    }

    // Needs at least one message shown; last() on an empty list is undefined.
    const ui::Message& last_message() const { return run_->messages.shown().last(); }

private slots:
    // Each test starts from a fresh run on the editor bank, so no database change carries over.
    void init() { run_ = std::make_unique<PracticeRun>(editor_bank()); }
    void cleanup() { run_.reset(); }

    // On the first question, buttons 0 and 5 (back and to the first) are off, and on the last, 1
    // and 7 (on and to the last). Register (8) stays off while browsing.
    void opens_on_the_practice_question_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("first of ten") << 1 << "123467";
        QTest::newRow("middle") << 5 << "01234567";
        QTest::newRow("last of ten") << 10 << "023456";
    }
    // Opening the editor sets maintenance_due. Every box and the answer list are locked and the
    // monospace box disabled; at 3 the answer shown is 1 + 3 % 5 = 4.
    void opens_on_the_practice_question() {
        QFETCH(int, at);
        QVERIFY(!run_->context.maintenance_due);
        QuestionEditor* e = open_editor(at);
        QCOMPARE(e->windowTitle(), QString(" 問題編集"));
        QVERIFY(run_->context.maintenance_due);
        QCOMPARE(e->edit_mode(), QString(""));
        QTEST(enabled_buttons(e), "enabled");
        QCOMPARE(e->lbl[2]->text(), QString::number(at));
        QCOMPARE(e->txt[0]->text(), "問題 " + QString::number(at));
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(e->txt[k]->text(), QString("選択肢 %1-%2").arg(at).arg(k));
        }
        QCOMPARE(e->txt[6]->text(), QString::number(100 + at));
        QCOMPARE(e->cmb->currentText(), QString::number(1 + at % 5));
        QCOMPARE(e->cmb->count(), 5);
        for (const auto& [i, box] : e->txt.members()) {
            QVERIFY2(box->locked(), qPrintable(QString::number(i)));
        }
        QVERIFY(e->cmb->locked());
        QVERIFY(!e->Check1->isEnabled());
        QCOMPARE(e->figurereg[0]->toolTip(), QString(" ここにJPEG形式の図をドラッグ&ドロップ "));
        QCOMPARE(e->size(), QSize(ui::twips(11910), ui::twips(10365)));  // with 解説 and 根拠 below
    }

    void browsing_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("enabled");
        // Each row starts at question at, presses one button and expects the question shown and
        // the buttons enabled after it.
        QTest::newRow(">") << 1 << 1 << 2 << "01234567";
        QTest::newRow(">||") << 1 << 7 << 10 << "023456";
        QTest::newRow("<") << 10 << 0 << 9 << "01234567";
        QTest::newRow("||<") << 10 << 5 << 1 << "123467";
        QTest::newRow("< to the first") << 2 << 0 << 1 << "123467";
    }
    // Rows with shown 2 land on the only question with a figure, so its window must be open.
    void browsing() {
        QFETCH(int, at);
        QFETCH(int, button);
        QFETCH(int, shown);
        QuestionEditor* e = open_editor(at);
        QTest::mouseClick(e->cmd[button], Qt::LeftButton);
        QCOMPARE(e->lbl[2]->text(), QString::number(shown));
        QCOMPARE(e->txt[0]->text(), "問題 " + QString::number(shown));
        QCOMPARE(e->txt[6]->text(), QString::number(100 + shown));
        QTEST(enabled_buttons(e), "enabled");
        // Only question 2 carries a figure; its window opens on the move there.
        QCOMPARE(visible_figure_windows(), shown == 2 ? 1 : 0);
    }

    // Question 4 sets the five choices in the fixed-pitch font but leaves the question text
    // proportional; moving on to question 5 puts choice 3 back in the proportional font.
    void fixed_pitch_question_sets_the_choices_in_the_fixed_font() {
        QuestionEditor* e = open_editor(3);
        QTest::mouseClick(e->cmd[1], Qt::LeftButton);
        QCOMPARE(e->lbl[2]->text(), QString("4"));
        QVERIFY(e->Check1->isChecked());
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(e->txt[k]->font().family(), ui::fixed_pitch_font);
        }
        QCOMPARE(e->txt[0]->font().family(), ui::proportional_font);
        QTest::mouseClick(e->cmd[1], Qt::LeftButton);
        QVERIFY(!e->Check1->isChecked());
        QCOMPARE(e->txt[3]->font().family(), ui::proportional_font);
    }

    void new_question_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("registered") << true;
        QTest::newRow("not registered") << false;
    }
    // New takes the count plus one (11), clears and unlocks every box, leaves only quit (6)
    // enabled, resets the answer to 1 and puts the focus on the question box.
    void new_question() {
        QFETCH(bool, yes);
        QuestionEditor* e = open_editor(4);
        QTest::mouseClick(e->cmd[2], Qt::LeftButton);
        QCOMPARE(e->edit_mode(), QString("NEW"));
        QCOMPARE(e->lbl[2]->text(), QString("11"));
        QCOMPARE(enabled_buttons(e), QString("6"));
        for (const auto& [i, box] : e->txt.members()) {
            QVERIFY(box->text().isEmpty() && !box->locked());
        }
        QVERIFY(e->Check1->isEnabled() && !e->Check1->isChecked());
        QCOMPARE(e->cmb->currentText(), QString("1"));
        QCOMPARE(e->focusWidget(), e->txt[0]);

        const QStringList texts{"新しい問題", "あ", "い", "う", "え"};
        for (int i = 0; i < texts.size(); ++i) {
            type_into(e->txt[i], texts[i]);
        }
        // The test reads the boxes before the key: the first character of the last box is not
        // yet counted, the next key press is.
        type_into(e->txt[6], "2");
        QVERIFY(!e->cmd[8]->isEnabled());
        type_into(e->txt[6], "01");
        QVERIFY(e->cmd[8]->isEnabled());
        // Answer 3 and the monospace flag are set so the stored row can be told from the defaults.
        e->cmb->setCurrentIndex(e->cmb->findText("3"));
        e->Check1->setChecked(true);

        // The queued answer is given to the confirmation. Either way the boxes lock again; on No
        // the editor stays in NEW with the typed text, and nothing is added to the file.
        run_->messages.queue(yes ? MessageAnswer::yes : MessageAnswer::no);
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(last_message().text, QString("問題番号 11 を登録しますか？  "));
        QCOMPARE(last_message().title, QString(" 確認"));
        QCOMPARE(last_message().icon, ui::MessageIcon::question);
        QCOMPARE(last_message().buttons, ui::MessageButtons::yes_no);
        for (const auto& [i, box] : e->txt.members()) {
            QVERIFY(box->locked());
        }
        if (!yes) {
            QCOMPARE(e->edit_mode(), QString("NEW"));
            QCOMPARE(stored(*run_).size(), 10);
            QCOMPARE(e->txt[0]->text(), QString("新しい問題"));
            QVERIFY(!e->Check1->isEnabled());
            return;
        }
        // The example number is "201", from "2" typed first and "01" typed after it.
        const Stored added = stored_question(*run_, 11);
        QCOMPARE(stored(*run_).size(), 11);
        QCOMPARE(added.text, QString("新しい問題"));
        QCOMPARE(added.choice1, QString("あ"));
        QCOMPARE(added.example, QString("201"));
        QCOMPARE(added.correct, 3);
        QVERIFY(added.fixed);
        QCOMPARE(e->edit_mode(), QString(""));
        QCOMPARE(enabled_buttons(e), QString("023456"));
        QCOMPARE(e->lbl[2]->text(), QString("11"));
    }

    // Editing saves without a confirmation, keeps the row count at 10 and must not clear the check
    // mark set straight in the file beforehand.
    void edit_saves_at_once_without_question() {
        QuestionEditor* e = open_editor(3);
        // A mark the editor does not show must survive the change.
        data::Connection::open(run_->folder.database(), test_password)
            ->exec("update 航空法規 set チェック = 1 where 番号 = 3");
        run_->messages.clear();
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        QCOMPARE(e->edit_mode(), QString("EDIT"));
        // While editing only quit (6) and register (8) are enabled.
        QCOMPARE(enabled_buttons(e), QString("68"));
        QVERIFY(!e->txt[0]->locked() && !e->cmb->locked() && e->Check1->isEnabled());
        e->txt[1]->selectAll();
        type_into(e->txt[1], "直した選択肢");
        e->cmb->setCurrentIndex(e->cmb->findText("5"));
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QVERIFY(run_->messages.shown().isEmpty());
        const Stored changed = stored_question(*run_, 3);
        QCOMPARE(changed.choice1, QString("直した選択肢"));
        QCOMPARE(changed.correct, 5);
        QCOMPARE(changed.text, QString("問題 3"));
        QVERIFY(changed.check);
        QCOMPARE(stored(*run_).size(), 10);
        QCOMPARE(e->edit_mode(), QString(""));
        QCOMPARE(enabled_buttons(e), QString("01234567"));
    }

    // The explanation and its source are edited like the question: written at once, shown again
    // when the question comes back, and an underline never closed is refused with the reason.
    void the_explanation_and_source_are_edited_with_the_question() {
        // A refused save shows one message, writes nothing (the explanation stays null) and leaves
        // the box open. After "]" is typed the save goes through with no further message.
        QuestionEditor* e = open_editor(3);
        QCOMPARE(e->explanation_box->accessibleName(), QString("解説"));
        QCOMPARE(e->source_box->accessibleName(), QString("根拠"));
        QVERIFY(e->explanation_box->locked() && e->source_box->locked());
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        QVERIFY(!e->explanation_box->locked() && !e->source_box->locked());
        type_into(e->explanation_box, "[閉じない下線");
        type_into(e->source_box, "航空法第1条");
        run_->messages.clear();
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(run_->messages.shown().size(), 1);
        QVERIFY2(last_message().text.contains("解説の下線の \"[\" が \"]\" で閉じられていません"),
                 qPrintable(last_message().text));
        auto explanation_in_file = [this] {
            auto c = data::Connection::open(run_->folder.database(), test_password);
            auto rs = data::open_recordset(*c, law);
            rs->find(data::field::number, 3);
            return rs->value(data::field::explanation);
        };
        QVERIFY(explanation_in_file().isNull());
        QVERIFY(!e->explanation_box->locked());  // still open to be put right
        type_into(e->explanation_box, "]");
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(explanation_in_file().toString(), QString("[閉じない下線]"));
        // Question 4 has no explanation, so the box clears; going back to 3 reads the saved texts
        // again from the file.
        QTest::mouseClick(e->cmd[1], Qt::LeftButton);
        QCOMPARE(e->explanation_box->text(), QString());
        QTest::mouseClick(e->cmd[0], Qt::LeftButton);
        QCOMPARE(e->explanation_box->text(), QString("[閉じない下線]"));
        QCOMPARE(e->source_box->text(), QString("航空法第1条"));
    }

    // An input method left in kana mode types full-width digits; the example number is stored
    // in plain ASCII all the same, and shown so.
    void a_full_width_example_number_is_stored_in_ascii() {
        // Full-width "Ａ１０５" is stored and shown as "A105", while the question text is stored as
        // typed.
        QuestionEditor* e = open_editor(3);
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        e->txt[6]->selectAll();
        type_into(e->txt[6], "Ａ１０５");
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(stored_question(*run_, 3).example, QString("A105"));
        QCOMPARE(e->txt[6]->text(), QString("A105"));
        // The question text keeps its full-width digits: they are part of the Japanese text.
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        e->txt[0]->selectAll();
        type_into(e->txt[0], "第１問");
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(stored_question(*run_, 3).text, QString("第１問"));
    }

    // The example number is typed with the input method off, whatever state the box is in; the
    // question and the choices keep it.
    void the_example_number_takes_no_input_method() {
        QuestionEditor* e = open_editor(3);
        // A query the box does not accept counts as the input method being off.
        auto input_method_on = [](QWidget* box) {
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QApplication::sendEvent(box, &query);
            return query.isAccepted() && query.value(Qt::ImEnabled).toBool();
        };
        // Edit, register, then new: the example box is checked in the edit state, in browsing
        // after the save and in the new state, where it ends unlocked.
        for (int button : {4, 8, 2}) {  // edit, register, new
            QTest::mouseClick(e->cmd[button], Qt::LeftButton);
            QVERIFY(!input_method_on(e->txt[6]));
            QVERIFY(e->txt[6]->inputMethodHints().testFlag(Qt::ImhPreferLatin));
        }
        QVERIFY(!e->txt[6]->locked());
        QVERIFY(input_method_on(e->txt[0]));
        QVERIFY(input_method_on(e->txt[5]));
    }

    // A screen reader hears the question number with its caption, as it changes.
    void the_question_number_is_spoken() {
        QuestionEditor* e = open_editor(3);
        // What a screen reader reads is taken as the accessible name followed by the description.
        auto spoken = [](QWidget* w) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            return a->text(QAccessible::Name) + " " + a->text(QAccessible::Description);
        };
        QVERIFY2(spoken(e->lbl[2]).contains("問題番号") && spoken(e->lbl[2]).contains("3"),
                 qPrintable(spoken(e->lbl[2])));
        QTest::mouseClick(e->cmd[1], Qt::LeftButton);
        QVERIFY2(spoken(e->lbl[2]).contains("4"), qPrintable(spoken(e->lbl[2])));
        // New shows 11, the count plus one, and the spoken text must follow it.
        QTest::mouseClick(e->cmd[2], Qt::LeftButton);
        QVERIFY2(spoken(e->lbl[2]).contains("11"), qPrintable(spoken(e->lbl[2])));
        // Every label that shows something says it.
        for (QLabel* label : e->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                QVERIFY2(spoken(label).contains(label->text()), qPrintable(label->objectName()));
            }
        }
    }

    // Ticking the monospace box through the accessibility interface sets the font like a click.
    void the_monospace_box_follows_a_screen_reader() {
        // The monospace box is disabled while browsing, so edit is pressed first; act_accessibly
        // then performs the box's action as a screen reader would.
        QuestionEditor* e = open_editor(1);
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        act_accessibly(e->Check1);
        QVERIFY(e->Check1->isChecked());
        QCOMPARE(e->txt[1]->font().family(), ui::fixed_pitch_font);
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QVERIFY(stored_question(*run_, 1).fixed);
    }

    // A paste of 300 characters is cut to 255, and a further key is refused. Register then writes
    // choice 2 at 255 characters and leaves choice 1 at its old length.
    void a_choice_is_held_to_its_length() {
        QuestionEditor* e = open_editor(1);
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        e->txt[2]->selectAll();
        QApplication::clipboard()->setText(QString(300, QChar(u'字')));
        e->txt[2]->paste();
        QCOMPARE(e->txt[2]->text().size(), 255);
        type_into(e->txt[2], "x");
        QCOMPARE(e->txt[2]->text().size(), 255);
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(stored_question(*run_, 1).choice1.size(), QString("選択肢 1-1").size());
        auto c = data::Connection::open(run_->folder.database(), test_password);
        auto rs = data::open_recordset(*c, law);
        QCOMPARE(rs->text("2"), QString(255, QChar(u'字')));
    }

    void an_over_long_stored_choice_is_not_written_back() {
        // Choice 3 of question 2 is made 260 characters long straight in the file. The editor
        // shows it whole, but the save is refused with the reason, stays in EDIT, and the file
        // keeps "問題 2".
        data::Connection::open(run_->folder.database(), test_password)
            ->exec("update 航空法規 set \"3\" = '" + QString(260, QChar(u'長')) + "' where 番号 = 2");
        QuestionEditor* e = open_editor(2);
        QCOMPARE(e->txt[3]->text().size(), 260);  // shown whole
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        type_into(e->txt[0], "変更");
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QVERIFY(last_message().text.startsWith("選択肢 3 は 255 文字以内"));
        QCOMPARE(e->edit_mode(), QString("EDIT"));
        QVERIFY(!e->txt[3]->locked());  // open again to be put right
        QCOMPARE(stored_question(*run_, 2).text, QString("問題 2"));
    }

    void deleting_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("enabled");
        const QList<qint64> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // Deleting question 5 shows the next, 6; deleting the last shows the one before it, 9; No
        // keeps all ten and stays on 5.
        QTest::newRow("5 of 10") << 5 << true << QList<qint64>{1, 2, 3, 4, 6, 7, 8, 9, 10} << 6 << "01234567";
        QTest::newRow("answered No") << 5 << false << all << 5 << "01234567";
        QTest::newRow("the last") << 10 << true << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 9 << "023456";
    }
    // The numbers remaining after a delete are compared in the order the file returns them.
    void deleting() {
        QFETCH(int, at);
        QFETCH(bool, yes);
        QFETCH(int, shown);
        QuestionEditor* e = open_editor(at);
        run_->messages.queue(yes ? MessageAnswer::yes : MessageAnswer::no);
        QTest::mouseClick(e->cmd[3], Qt::LeftButton);
        QCOMPARE(last_message().text, QString("問題番号 %1 を削除しますか？  ").arg(at));
        QCOMPARE(last_message().buttons, ui::MessageButtons::yes_no);
        QTEST(stored_numbers(*run_), "numbers");
        QCOMPARE(e->lbl[2]->text(), QString::number(shown));
        QCOMPARE(e->txt[0]->text(), "問題 " + QString::number(shown));
        QTEST(enabled_buttons(e), "enabled");
        // A new question takes the count plus one, even where that number is still in use.
        QTest::mouseClick(e->cmd[2], Qt::LeftButton);
        // After deleting question 5, nine remain, so New offers 10, which question 10 still holds.
        QCOMPARE(e->lbl[2]->text(), QString::number(stored(*run_).size() + 1));
    }

    // With every question gone only new (2) and quit (6) remain, the boxes are empty, and New
    // offers 0 + 1 = 1.
    void deleting_every_question_leaves_an_empty_editor() {
        QuestionEditor* e = open_editor(1);
        for (int i = 0; i < 10; ++i) {
            run_->messages.queue(MessageAnswer::yes);
            QTest::mouseClick(e->cmd[3], Qt::LeftButton);
        }
        QVERIFY(stored(*run_).isEmpty());
        QCOMPARE(enabled_buttons(e), QString("26"));
        QVERIFY(e->txt[0]->text().isEmpty() && e->lbl[2]->text().isEmpty());
        QTest::mouseClick(e->cmd[2], Qt::LeftButton);
        QCOMPARE(e->lbl[2]->text(), QString("1"));
    }

    void quit_data() {
        QTest::addColumn<bool>("editing");
        // answer -1 marks the browsing row, where quit must ask nothing.
        QTest::addColumn<int>("answer");  // -1: no question expected
        QTest::addColumn<bool>("closed");
        QTest::newRow("browsing") << false << -1 << true;
        QTest::newRow("editing, Yes") << true << int(MessageAnswer::yes) << true;
        QTest::newRow("editing, No") << true << int(MessageAnswer::no) << false;
    }
    void quit() {
        QFETCH(bool, editing);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        // A QPointer becomes null once the editor is deleted; sending the deferred deletes lets a
        // deleteLater on close take effect before the check.
        QPointer<QuestionEditor> e = open_editor(2);
        if (editing) {
            QTest::mouseClick(e->cmd[4], Qt::LeftButton);
            run_->messages.queue(MessageAnswer(answer));
        }
        // The answer is queued before this clear and must still reach the quit question, so the
        // test relies on clear() emptying only the list of shown messages.
        run_->messages.clear();
        QTest::mouseClick(e->cmd[6], Qt::LeftButton);
        if (answer < 0) {
            QVERIFY(run_->messages.shown().isEmpty());
        } else {
            QCOMPARE(last_message().text, QString("編集中のデータがあります. 終了しますか？  "));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(e.isNull(), closed);
    }

    // The close box asks like "終　了" while a question is being typed.
    void close_box_data() { quit_data(); }
    // Here the editing state is a new question with typed text; on No the editor stays open and
    // keeps that text.
    void close_box() {
        QFETCH(bool, editing);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QPointer<QuestionEditor> e = open_editor(2);
        if (editing) {
            QTest::mouseClick(e->cmd[2], Qt::LeftButton);
            type_into(e->txt[0], "書きかけ");
            run_->messages.queue(MessageAnswer(answer));
        }
        run_->messages.clear();
        ::close_box(e);
        QCOMPARE(run_->messages.shown().size(), editing ? 1 : 0);
        if (editing) {
            QCOMPARE(last_message().text, QString("編集中のデータがあります. 終了しますか？  "));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(e.isNull(), closed);
        if (!closed) {
            QCOMPARE(e->txt[0]->text(), QString("書きかけ"));
        }
    }

    // lit() lists the buttons in the on colour and adds "?" for any button in neither colour, so a
    // wrong colour cannot pass as off.
    void hover() {
        QuestionEditor* e = open_editor(3);
        const QColor on = ui::colour_from_text(run_->theme.button_on_colour);
        const QColor off = ui::colour_from_text(run_->theme.button_off_colour);
        QVERIFY(on != off);
        auto lit = [&] {
            QString out;
            for (const auto& [i, b] : e->cmd.members()) {
                if (b->back_colour() == on) {
                    out += QString::number(i);
                } else if (b->back_colour() != off) {
                    out += "?";
                }
            }
            return out;
        };
        // The pointer starts on the window, with no button counted as hovered.
        move_over(e);
        QCOMPARE(run_->theme.hovered_button, QuestionEditor::no_button);
        struct Step {
            QWidget* over;
            QString lit;
        };
        // Hovering the label, answer list, figure area or monospace box keeps button 3 lit;
        // hovering a text box or the bare window clears it.
        const Step steps[] = {
            {e->cmd[3], "3"},  {e->lbl[0], "3"},  {e->cmb, "3"},          {e->figurereg[0], "3"},
            {e->Check1, "3"},  {e->cmd[8], "8"},  {e->txt[2]->viewport(), ""}, {e->cmd[5], "5"},
            {e, ""},
        };
        for (const Step& s : steps) {
            move_over(s.over);
            QCOMPARE(lit(), s.lit);
        }
        QCOMPARE(run_->theme.hovered_button, QuestionEditor::no_button);
    }

    // Without a mouse: 「図を選ぶ…」 takes a figure through a file chooser, as a drop does. The
    // editor is announced as a window and its answer list by its purpose.
    void a_figure_can_be_chosen_by_keyboard() {
        // The editor's accessible name is its window title, the answer list is named 正解 and its
        // value is the answer shown.
        QuestionEditor* e = open_editor(3);
        QCOMPARE(QAccessible::queryAccessibleInterface(e)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(e)->text(QAccessible::Name), QString(" 問題編集"));
        QCOMPARE(QAccessible::queryAccessibleInterface(e->cmb)->text(QAccessible::Name), QString("正解"));
        QCOMPARE(QAccessible::queryAccessibleInterface(e->cmb)->text(QAccessible::Value), e->cmb->currentText());
        QPushButton* choose = e->choose_figure_button;
        QCOMPARE(choose->text(), QString("図を選ぶ…"));
        QVERIFY(!choose->isEnabled());  // browsing: no figure is taken, as no drop is
        int asked = 0;
        QString answer;
        // The file chooser is replaced: it counts the calls and returns answer, where an empty
        // string stands for a cancelled choice.
        e->choose_figure = [&](QWidget*) {
            ++asked;
            return answer;
        };
        QTest::keyClick(e->cmd[4], Qt::Key_Return);  // 編集, by Enter
        QVERIFY(choose->isEnabled());
        choose->setFocus();
        QTest::keyClick(choose, Qt::Key_Return);  // cancelled: nothing changes
        QCOMPARE(asked, 1);
        QVERIFY(!e->figure_pending());
        // A chosen file goes through the same confirmation as a drop, and after register the
        // stored figure has the picture's size.
        answer = picture_file("chosen.png", picture_bytes("PNG", {40, 30}, red));
        run_->messages.queue(MessageAnswer::yes);
        QTest::keyClick(choose, Qt::Key_Space);
        QCOMPARE(asked, 2);
        QCOMPARE(last_message().text, QString("図を登録しますか？  "));
        QVERIFY(e->figure_pending());
        run_->messages.queue(MessageAnswer::yes);
        QTest::keyClick(e->cmd[8], Qt::Key_Return);  // 登録
        const QImage figure = practice::decode_figure(stored_question(*run_, 3).figure);
        QCOMPARE(figure.size(), QSize(40, 30));
    }

    // The drag enter is accepted while browsing, but the drop itself is refused with an OK
    // message; nothing waits, and question 3 keeps no figure.
    void figure_drop_while_browsing_is_refused() {
        QuestionEditor* e = open_editor(3);
        const QString file = picture_file("a.jpg", picture_bytes("JPG", {30, 20}, red));
        QVERIFY(drop_files(e->figurereg[1], {QUrl::fromLocalFile(file)}));
        QCOMPARE(last_message().text, QString("図を登録できません  "));
        QCOMPARE(last_message().title, QString(" 確認"));
        QCOMPARE(last_message().buttons, ui::MessageButtons::ok);
        QVERIFY(!e->figure_pending());
        QVERIFY(stored_question(*run_, 3).figure.isEmpty());
    }

    // Pictures dropped in the new or the edit state, answered Yes, then registered.
    void figure_registered_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("JPEG replaces a figure") << "EDIT" << QByteArray("JPG") << QSize(90, 70) << red;
        QTest::newRow("bitmap on a new question") << "NEW" << QByteArray("BMP") << QSize(50, 30) << red;
    }
    // A NEW question gets "ab" in the question, the first four choices and the example number;
    // choice 5 is left empty.
    void figure_registered() {
        QFETCH(QString, mode);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        QuestionEditor* e = open_editor(2);
        const QStringList files_before = folder_files(*run_);
        QTest::mouseClick(e->cmd[mode == "NEW" ? 2 : 4], Qt::LeftButton);
        QCOMPARE(visible_figure_windows(), 0);  // every press closes the figure window
        if (mode == "NEW") {
            for (int i : {0, 1, 2, 3, 4, 6}) {
                type_into(e->txt[i], "ab");
            }
        }
        const QString file = picture_file("figure." + format.toLower(), picture_bytes(format, size, colour));
        run_->messages.queue(MessageAnswer::yes);
        QVERIFY(drop_files(e->figurereg[0], {QUrl::fromLocalFile(file)}));
        QCOMPARE(last_message().text, QString("図を登録しますか？  "));
        QVERIFY(e->figure_pending());
        // The drop area takes the size of the dropped picture while it waits.
        QCOMPARE(e->figurereg[0]->size(), size);
        QVERIFY(!e->figurereg[0]->pixmap().isNull());

        run_->messages.queue(MessageAnswer::yes);
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        const qint64 number = e->lbl[2]->text().toLongLong();
        QCOMPARE(number, mode == "NEW" ? 11 : 2);
        // The stored figure keeps its size, and its centre pixel the picture's colour within the
        // JPEG tolerance.
        const QImage figure = practice::decode_figure(stored_question(*run_, number).figure);
        QCOMPARE(figure.size(), size);
        QVERIFY(close_to(figure.pixelColor(size.width() / 2, size.height() / 2), colour));
        QVERIFY(!e->figure_pending());
        QVERIFY(e->figurereg[0]->pixmap().isNull());
        practice::FigureWindow* window = run_->application.figure_window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), " 問題 " + QString::number(number));
        QVERIFY(window->figure_shown());
        // Registering leaves the database folder with the same files as before.
        QCOMPARE(folder_files(*run_), files_before);

        // The next registration without a drop leaves the figure as it is.
        const QByteArray kept = stored_question(*run_, number).figure;
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        QCOMPARE(stored_question(*run_, number).figure, kept);
    }

    // Drops in the edit state of question 3 (no figure), after a red picture is already waiting.
    void refused_drops_change_nothing_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("stored");
        QTest::newRow("no picture") << QStringList{"text.jpg"} << -1 << "このファイルは図として読み込めません  "
                                    << red;
        QTest::newRow("missing file") << QStringList{"gone.jpg"} << -1 << "図のファイルが見つかりません  " << red;
        QTest::newRow("huge picture") << QStringList{"huge.png"} << -1 << "図が大きすぎるため登録できません  "
                                      << red;
        QTest::newRow("answered No") << QStringList{"blue.bmp"} << int(MessageAnswer::no) << "図を登録しますか？  "
                                     << red;
        QTest::newRow("two files, the first counts")
            << QStringList{"blue.bmp", "text.jpg"} << int(MessageAnswer::yes) << "図を登録しますか？  " << blue;
    }
    void refused_drops_change_nothing() {
        QFETCH(QStringList, files);
        QFETCH(int, answer);
        QFETCH(QColor, stored);
        // The fixture files are written for each row, so each starts from the same pictures.
        picture_file("text.jpg", "This is a letter, not a picture.");
        picture_file("blue.bmp", picture_bytes("BMP", {40, 40}, blue));
        // Wider than any figure may be.
        picture_file("huge.png", picture_bytes("PNG", {17000, 1}, blue));
        const QString first = picture_file("red.jpg", picture_bytes("JPG", {40, 40}, red));

        QuestionEditor* e = open_editor(3);
        QTest::mouseClick(e->cmd[4], Qt::LeftButton);
        run_->messages.queue(MessageAnswer::yes);
        QVERIFY(drop_files(e->figurereg[0], {QUrl::fromLocalFile(first)}));
        QVERIFY(e->figure_pending());

        const QStringList before = folder_files(*run_);
        QList<QUrl> urls;
        for (const QString& f : files) {
            urls << QUrl::fromLocalFile(pictures_.filePath(f));
        }
        if (answer >= 0) {
            run_->messages.queue(MessageAnswer(answer));
        }
        run_->messages.clear();
        QVERIFY(drop_files(e->figurereg[1], urls));
        // Each drop in the table gives exactly one message, the refusal or the confirmation.
        QCOMPARE(run_->messages.shown().size(), 1);
        QTEST(last_message().text, "message");
        QVERIFY(e->figure_pending());
        QCOMPARE(e->edit_mode(), QString("EDIT"));

        QTest::mouseClick(e->cmd[8], Qt::LeftButton);
        const QImage figure = practice::decode_figure(stored_question(*run_, 3).figure);
        QCOMPARE(figure.size(), QSize(40, 40));
        QVERIFY(close_to(figure.pixelColor(20, 20), stored));
        QCOMPARE(folder_files(*run_), before);
    }

    // A drag carrying only text is refused at the drag enter.
    void only_files_can_be_dragged_in() {
        QuestionEditor* e = open_editor(1);
        QMimeData text;
        text.setText("just words");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->figurereg[0], &enter);
        QVERIFY(!enter.isAccepted());
    }

    // The skipped questions of a random pass come back in number order, and the pass that
    // follows the editor keeps that order: the order travels in the pass's set-up.
    void after_the_skipped_questions_the_editor_restarts_in_number_order() {
        PracticeWindow* main = run_->choose(law, true);
        // The skipped question comes back only after the main phase, so practice answers until the
        // phase changes.
        main->cmd[6]->click();  // skips the first question dealt
        while (main->pass()->phase() == practice::PracticePass::Phase::main) {
            run_->answer_right();
        }
        QCOMPARE(main->pass()->phase(), practice::PracticePass::Phase::skipped_again);
        // The quit is posted with a zero timer, so it runs only once the editor is up and the
        // event loop turns again.
        QObject::connect(&run_->application, &app::Application::question_editor_shown, &run_->application,
                         [](QuestionEditor* e) {
                             QTimer::singleShot(0, e, [e] { e->cmd[editor::button::quit]->click(); });
                         });
        // The menu item is made visible before it is triggered.
        main->menu_question->setVisible(true);
        main->menu_question->trigger();
        QCOMPARE(main->pass()->phase(), practice::PracticePass::Phase::main);
        // The first four questions come in number order, each with choice k in row k.
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(run_->shown_number(), n);
            for (int k = 1; k <= 4; ++k) {
                QCOMPARE(main->row_of(k), k);
            }
            run_->answer_right();
        }
    }

    void return_to_practice_starts_a_new_pass() {
        PracticeWindow* main = run_->choose(law);
        run_->answer_right();
        run_->answer_right();
        run_->answer_wrong();  // question 3 is marked wrong
        QCOMPARE(run_->shown_number(), 3);
        // Moving the clock on 42 seconds, then waiting for the display to catch up, shows that a
        // non-zero elapsed time is reset.
        run_->now = run_->now.addSecs(42);
        QTRY_VERIFY(main->elapsed_seconds() > 0);
        QVERIFY(!run_->context.maintenance_due);

        struct Seen {
            bool main_hidden = false;
            bool clock_stopped = false;
            QString number;
            bool quit_on_last_window = true;
        } seen;
        QObject::connect(&run_->application, &app::Application::question_editor_shown, &run_->application,
                         [&](QuestionEditor* e) {
                             // The state is read while the editor is up: practice hidden, its
                             // clock stopped, the question shown and the quit-on-last-window
                             // setting.
                             seen = {!main->isVisible(), !main->timer[0].isActive(), e->lbl[2]->text(),
                                     QGuiApplication::quitOnLastWindowClosed()};
                             // Question 3 is deleted with Yes, then quit is pressed, all after the
                             // editor has finished showing.
                             QTimer::singleShot(0, e, [this, e] {
                                 run_->messages.queue(MessageAnswer::yes);
                                 e->cmd[3]->click();  // question 3 goes
                                 e->cmd[6]->click();
                             });
                         });
        main->menu_question->setVisible(true);
        main->menu_question->trigger();

        // The editor closing as the only window on screen must not end the program.
        QVERIFY(!seen.quit_on_last_window);
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        QVERIFY(seen.main_hidden);
        QVERIFY(seen.clock_stopped);
        QCOMPARE(seen.number, QString("3"));
        QVERIFY(main->isVisible());
        QVERIFY(run_->context.maintenance_due);
        // The new pass has nine questions, starts again at the first with a pass count of 1 and a
        // zeroed clock, and clears every check mark.
        QCOMPARE(run_->session.question_rs->record_count(), 9);
        QCOMPARE(main->lbl[7]->text(), QString("1/9"));
        QCOMPARE(run_->shown_number(), 1);
        QCOMPARE(main->pass_count(), 1);
        QCOMPARE(main->elapsed_seconds(), qint64(0));
        QVERIFY(main->timer[0].isActive());
        for (const Stored& s : stored(*run_)) {
            QVERIFY(!s.check);
        }
    }

    void a_figure_window_left_open_keeps_practice_hidden() {
        PracticeWindow* main = run_->choose(law);
        bool hidden_while_figure_open = false;
        QObject::connect(&run_->application, &app::Application::question_editor_shown, &run_->application,
                         [&](QuestionEditor* e) {
                             // Question 2 opens its figure window, then the editor is closed by
                             // its close box while that window stays open.
                             QTimer::singleShot(0, e, [&, e] {
                                 e->cmd[1]->click();  // question 2 and its figure
                                 ::close_box(e);
                                 // Long enough for the waiting practice window to look several times.
                                 QTimer::singleShot(500, &run_->application, [&] {
                                     practice::FigureWindow* figure = run_->application.figure_window();
                                     // Practice must still be hidden while the figure window
                                     // shows; closing the figure lets it come back on question 1.
                                     hidden_while_figure_open = figure && figure->isVisible() && !main->isVisible();
                                     if (figure) {
                                         figure->close();
                                     }
                                 });
                             });
                         });
        main->menu_question->setVisible(true);
        main->menu_question->trigger();
        QVERIFY(hidden_while_figure_open);
        QVERIFY(main->isVisible());
        QCOMPARE(run_->shown_number(), 1);
    }
};

QTEST_MAIN(TestQuestionEditor)
#include "test_question_editor.moc"
