// Stored settings outside what the program can use (a text size of 1000 points, a colour of -1,
// written by another program or a hand edit) are read at the nearest end of their range; the
// file keeps what it holds.
#include <QtTest>

#include "core/app/app_context.h"
#include "core/app/open_database.h"
#include "core/app/settings_range.h"
#include "core/data/connection.h"
#include "core/data/schema.h"
#include "support/program_folder.h"

using namespace testing_support;
namespace field = data::field;

class TestSettingsRange : public QObject {
    Q_OBJECT

private slots:
    // Sizes clamp to 10 to 14, even when given as text or as a fraction, and text that is not a
    // number passes through unchanged. Colours clamp to 0 to 0xFFFFFF. A field that is neither a
    // size nor a colour is left alone.
    void reading_a_setting_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("size in range") << field::font_size << QVariant(12) << QVariant(12);
        QTest::newRow("size as text") << field::font_size << QVariant("13") << QVariant("13");
        // Text in range stays text ("13"), but text out of range comes back as the number 14.
        QTest::newRow("size 1000") << field::font_size << QVariant(1000) << QVariant(14);
        QTest::newRow("size 1000 as text") << field::font_size << QVariant("1000") << QVariant(14);
        QTest::newRow("size 0") << field::font_size << QVariant(0) << QVariant(10);
        // -5.5 is below the range and reads as 10.
        QTest::newRow("size -5.5") << field::font_size << QVariant(-5.5) << QVariant(10);
        QTest::newRow("size no number") << field::font_size << QVariant("大") << QVariant("大");
        QTest::newRow("size null") << field::font_size << QVariant() << QVariant();
        // -1 reads as 0, and 1<<40 reads as 0xFFFFFF.
        QTest::newRow("colour -1") << field::question_colour << QVariant(qint64(-1)) << QVariant(qint64(0));
        QTest::newRow("colour too large") << field::screen_colour << QVariant(qint64(1) << 40)
                                          << QVariant(qint64(0xFFFFFF));
        QTest::newRow("colour white") << field::answer_colour << QVariant(qint64(0xFFFFFF))
                                      << QVariant(qint64(0xFFFFFF));
        QTest::newRow("button colour as text") << field::button_on << QVariant("-1") << QVariant(qint64(0));
        QTest::newRow("every colour field") << field::underline_colour << QVariant(qint64(-7)) << QVariant(qint64(0));
        QTest::newRow("blank colour") << field::blank_colour << QVariant(qint64(-7)) << QVariant(qint64(0));
        QTest::newRow("button off") << field::button_off << QVariant(qint64(1) << 30) << QVariant(qint64(0xFFFFFF));
        // 1000 stays 1000 because `launch_count` has no range here.
        QTest::newRow("not a size or colour") << field::launch_count << QVariant(1000) << QVariant(1000);
    }
    void reading_a_setting() {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, read);
        const QVariant got = app::setting_in_range(field, stored);
        // Compares only nullness and string form, so the int 12 and the text "12" count as equal.
        QCOMPARE(got.isNull(), read.isNull());
        QCOMPARE(got.toString(), read.toString());
    }

    void the_settings_row_is_read_within_range() {
        ProgramFolder folder;
        // Out-of-range values are written through a separate connection before the program opens
        // the file.
        data::Connection::open(folder.database(), test_password)
            ->exec("update 設定 set フォントサイズ = 1000, 問題色 = -1, 画面色 = 99999999999");
        // The fingerprint is taken after the update, so only the opening is checked for writes.
        const QString before = folder.fingerprint();
        app::AppContext context(folder.path());
        QCOMPARE(app::open_question_database(context), app::OpenOutcome::opened);
        QCOMPARE(context.settings().value(field::font_size).toInt(), 14);
        // The recordset's text form also gives the clamped "14".
        QCOMPARE(context.settings().text(field::font_size), QString("14"));
        QCOMPARE(context.settings().value(field::question_colour).toLongLong(), 0);
        QCOMPARE(context.settings().value(field::screen_colour).toLongLong(), 0xFFFFFF);
        context.close_database();
        QCOMPARE(folder.fingerprint(), before);  // reading never writes
    }
};

QTEST_GUILESS_MAIN(TestSettingsRange)
#include "test_settings_range.moc"
