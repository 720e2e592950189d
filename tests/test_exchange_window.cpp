// 問題の読み込み and 問題の書き出し from the practice window's menu: the folder chooser (the test's
// own), the last-word dialog, the progress window with its cancel button, the report and the new
// pass.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QtTest>

#include "gui/exchange/exchange_dialog.h"
#include "support/practice_run.h"
#include "gui/widgets/fonts.h"

using namespace testing_support;
using practice::PracticeWindow;

namespace {

const QString law = QStringLiteral("航空法規");
const QByteArray header = "例題番号,問題,1,2,3,4,5,正解,等幅フォント,図\r\n";

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray file_hash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1) : "";
}

// The lines a word-wrapping label shows its text in, read from the label's own laid-out text;
// invisible characters are left out.
QStringList shown_lines(QLabel* label) {
    QStringList lines;
    label->grab();  // the label lays its text out to paint it
    const auto* doc = label->findChild<QTextDocument*>();
    if (!doc) {
        return lines;
    }
    doc->size();  // lays the text out when it is not yet
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed();
        }
    }
    return lines;
}

// Answers the next last-word dialog: the option to choose, then its action button or キャンセル.
struct DialogAnswer {
    int option = 0;
    bool go = true;
    QString summary;
    QStringList summary_lines;
    bool warning_seen = false;
    QString title;
};

}  // namespace

class TestExchangeWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<PracticeRun> run_;
    QTemporaryDir dir_;
    DialogAnswer answer_;
    int cancel_at_progress_ = 0;  // press キャンセル in the n-th progress window (0: never)
    int progress_windows_ = 0;

    PracticeWindow* start() {
        run_.reset();  // the old run's message hook goes before the new one is set
        run_ = std::make_unique<PracticeRun>(sample_bank(5));
        run_->application.choose_folder = [this](QWidget*, const QString&) { return dir_.path(); };
        answer_ = DialogAnswer{};
        progress_windows_ = 0;
        cancel_at_progress_ = 0;
        QObject::connect(&run_->application, &app::Application::exchange_dialog_shown, &run_->application,
                         [this](exchange::ExchangeDialog* d) {
                             QTimer::singleShot(0, d, [this, d] {
                                 answer_.title = d->windowTitle();
                                 d->Option1[answer_.option]->setChecked(true);
                                 answer_.summary = d->lbl[0]->text();
                                 answer_.summary_lines = shown_lines(d->lbl[0]);
                                 answer_.warning_seen = d->lbl[1]->isVisible();
                                 d->cmd[answer_.go ? 1 : 0]->click();
                             });
                         });
        QObject::connect(&run_->application, &app::Application::exchange_progress_shown, &run_->application,
                         [this](QProgressDialog* d) {
                             QVERIFY(d->isVisible());
                             if (++progress_windows_ == cancel_at_progress_) {
                                 d->findChild<QPushButton*>()->click();
                             }
                         });
        return run_->choose(law);
    }

private slots:
    // The program's fonts, as it sets them up at start: line breaks depend on them.
    void initTestCase() { ui::install_font_substitutions(); }
    void cleanup() { run_.reset(); }

    void menu_items_come_with_the_editor_item() {
        PracticeWindow* w = start();
        QCOMPARE(w->menu_import->text(), QString("問題の読み込み"));
        QCOMPARE(w->menu_export->text(), QString("問題の書き出し"));
        QVERIFY(!w->menu_import->isVisible());
        QVERIFY(!w->menu_export->isVisible());
        QTest::mouseDClick(w->lbl[PracticeWindow::unlock_label], Qt::LeftButton);
        QVERIFY(w->menu_question->isVisible());
        QVERIFY(w->menu_import->isVisible());
        QVERIFY(w->menu_export->isVisible());
        // Top level, after 問題編集.
        const auto actions = w->menuBar()->actions();
        QCOMPARE(actions.indexOf(w->menu_import), actions.indexOf(w->menu_question) + 1);
        QCOMPARE(actions.indexOf(w->menu_export), actions.indexOf(w->menu_question) + 2);
        QVERIFY(!w->menu_import->menu());
    }

    void import_reports_and_starts_a_new_pass_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("report");
        QTest::newRow("append") << 0 << 7 << "航空法規  2 問を追加しました (全部で 7 問)";
        QTest::newRow("replace") << 1 << 2 << "航空法規  2 問を読み込み、置き換えました (全部で 2 問)";
    }
    void import_reports_and_starts_a_new_pass() {
        QFETCH(int, option);
        QFETCH(int, total);
        QFETCH(QString, report);
        PracticeWindow* w = start();
        run_->answer_right();  // the pass has moved on
        write(dir_.filePath("航空法規.csv"), header + "1,新しい問題 1,a,b,c,d,,1,,\r\n2,新しい問題 2,a,b,c,d,,2,,\r\n");
        write(dir_.filePath("engineering.csv"), header + "9,工学の問題,a,b,c,d,e,5,はい,\r\n");
        answer_.option = option;
        run_->messages.queue(ui::MessageAnswer::yes);  // replacing loses the answer just given
        w->menu_import->trigger();

        QCOMPARE(answer_.title, QString(" 問題の読み込み"));
        // The summary says what the chosen way of reading in does.
        QVERIFY2(answer_.summary.contains(
                     QString("航空工学  1 問: 更新 0 問、追加 1 問、削除 %1 問").arg(5 * option)) &&
                     answer_.summary.contains(
                         QString("航空法規  2 問: 更新 0 問、追加 2 問、削除 %1 問").arg(5 * option)),
                 qPrintable(answer_.summary));
        QCOMPARE(answer_.warning_seen, option == 1);
        QCOMPARE(progress_windows_, 2);  // reading, then writing
        QVERIFY(!run_->messages.shown().isEmpty());
        const QString said = run_->messages.shown().last().text;
        QVERIFY2(said.contains(report), qPrintable(said));
        QVERIFY(said.contains("航空工学  1 問を"));
        // A new pass over the subject as it now stands, with the clock from zero.
        QCOMPARE(run_->session.question_rs->record_count(), total);
        QCOMPARE(w->lbl[7]->text(), QString("1/%1").arg(total));
        QCOMPARE(run_->shown_number(), 1);
        QVERIFY(w->timer[0].isActive());
        QCOMPARE(w->elapsed_seconds(), qint64(0));
        QVERIFY(run_->context.maintenance_due);
        QCOMPARE(run_->numbers_in_file(law).size(), total);
    }

    // キャンセル in either progress window, or in the last-word dialog, writes nothing and lets the
    // clock go on.
    void cancel_writes_nothing_data() {
        QTest::addColumn<int>("cancel_at");
        QTest::addColumn<bool>("go");
        QTest::addColumn<int>("windows");
        QTest::newRow("while reading") << 1 << true << 1;
        QTest::newRow("at the last word") << 0 << false << 1;
        QTest::newRow("while writing") << 2 << true << 2;
    }
    void cancel_writes_nothing() {
        QFETCH(int, cancel_at);
        QFETCH(bool, go);
        QFETCH(int, windows);
        PracticeWindow* w = start();
        QByteArray rows = header;
        for (int i = 1; i <= 2000; ++i) {
            rows += QByteArray::number(i) + ",問題 " + QByteArray::number(i) + ",a,b,c,d,,1,,\r\n";
        }
        write(dir_.filePath("航空法規.csv"), rows);
        const QByteArray before = file_hash(run_->folder.database());
        cancel_at_progress_ = cancel_at;
        answer_.option = 1;
        answer_.go = go;
        run_->messages.clear();
        w->menu_import->trigger();
        QCOMPARE(progress_windows_, windows);
        QCOMPARE(file_hash(run_->folder.database()), before);
        QVERIFY(w->timer[0].isActive());
        QCOMPARE(run_->session.question_rs->record_count(), 5);
        if (cancel_at == 2) {
            QCOMPARE(run_->messages.shown().size(), 1);
            QVERIFY(run_->messages.shown()[0].text.contains("取り消しました"));
        } else {
            QVERIFY(run_->messages.shown().isEmpty());
        }
    }

    // Replacing asks again when the questions it removes have a study record; No writes nothing.
    void replace_that_loses_record_asks_again() {
        PracticeWindow* w = start();
        run_->answer_right();
        write(dir_.filePath("航空法規.csv"), header + "1,新しい問題,a,b,c,d,,1,,\r\n");
        const QByteArray before = file_hash(run_->folder.database());
        answer_.option = 1;
        run_->messages.clear();
        w->menu_import->trigger();
        QVERIFY2(
            answer_.summary.contains(
                "航空法規  1 問: 更新 0 問、追加 1 問、削除 5 問 (削除する問題の学習記録 1 件も消えます)"),
            qPrintable(answer_.summary));
        QCOMPARE(run_->messages.shown().size(), 1);
        QCOMPARE(run_->messages.shown()[0].buttons, ui::MessageButtons::yes_no);
        QVERIFY2(run_->messages.shown()[0].text.contains("学習記録 1 件"),
                 qPrintable(run_->messages.shown()[0].text));
        QCOMPARE(file_hash(run_->folder.database()), before);
        QCOMPARE(run_->session.question_rs->record_count(), 5);
        QVERIFY(w->timer[0].isActive());
    }

    void a_refused_folder_names_the_file_line_and_reason() {
        PracticeWindow* w = start();
        write(dir_.filePath("航空法規.csv"), header + "1,問題,a,b,c,d,,5,,\r\n");
        const QByteArray before = file_hash(run_->folder.database());
        w->menu_import->trigger();
        QCOMPARE(run_->messages.shown().size(), 1);
        const QString said = run_->messages.shown()[0].text;
        QVERIFY2(said.contains("航空法規.csv の 2 行目") && said.contains("正解は 1 から 4") &&
                     said.contains("変わっていません"),
                 qPrintable(said));
        QCOMPARE(file_hash(run_->folder.database()), before);
        QVERIFY(w->timer[0].isActive());
    }

    // The export dialog's text breaks its lines where Japanese may break, but never inside the
    // name of the folder it is about to make.
    void the_export_summary_keeps_the_folder_name_whole() {
        PracticeWindow* w = start();
        answer_.go = false;
        w->menu_export->trigger();
        const QString lines = answer_.summary_lines.join('|');
        QVERIFY2(answer_.summary_lines.size() >= 3, qPrintable(lines));  // the text does wrap
        QVERIFY2(lines.contains("「Soranote問題」"), qPrintable(lines));
    }

    void export_writes_a_new_folder_each_time() {
        PracticeWindow* w = start();
        answer_.option = 1;  // CSV
        w->menu_export->trigger();
        QCOMPARE(answer_.title, QString(" 問題の書き出し"));
        const QString first = dir_.filePath("Soranote問題");
        QCOMPARE(QDir(first).entryList({"*.csv"}, QDir::Files).size(), 5);
        QVERIFY(run_->messages.shown().last().text.contains(first));
        QVERIFY(w->timer[0].isActive());
        answer_.option = 0;  // the bank folder's text files
        w->menu_export->trigger();
        QCOMPARE(QDir(dir_.filePath("Soranote問題_2")).entryList({"*.txt"}, QDir::Files).size(), 5);
    }
};

QTEST_MAIN(TestExchangeWindow)
#include "test_exchange_window.moc"
