// The maintenance killed at many points (SIGKILL, at each checkpoint, inside the steps of the
// compaction and at random moments) and cut off by a simulated power failure: the next start always
// finds a whole database that opens with its password, with every question, the settings row and
// either the old numbers or the new ones in every subject (never some subjects renumbered and others
// not), and the next maintenance succeeds.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <sys/stat.h>
#include <cmath>
#include <memory>
#include <QtTest>

#include "core/data/compaction.h"
#include "core/data/connection.h"
#include "core/data/schema.h"
#include "support/program_folder.h"
#include "support/question_snapshot.h"

using namespace data;
using namespace testing_support;

namespace {

std::vector<BankSubject> bank(int per_subject, int figure_bytes) {
    auto subjects = sample_bank(per_subject);
    QRandomGenerator random(per_subject);
    for (auto& subject : subjects) {
        for (auto& q : subject.questions) {
            q.figure.resize(figure_bytes);
            random.fillRange(reinterpret_cast<quint32*>(q.figure.data()), q.figure.size() / 4);
        }
    }
    return subjects;
}

// Under AddressSanitizer every run takes several times as long: fewer trials there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The step names in the order of CompactionStep, for the report.
const QStringList compaction_step_names{"clear_leftovers", "copy_working",     "export_compacted",
                                        "verify_compacted", "flush_compacted", "replace_database",
                                        "flush_folder",     "remove_working"};

struct Run {
    bool killed = false;
    int checkpoints = -1;  // printed by a run that reached its end
};

Run run_driver(const QString& folder, int stop_at, const QString& mode, int kill_after_ms = -1) {
    QProcess driver;
    driver.start(SORANOTE_CRASH_DRIVER, {folder, QString::number(stop_at), mode});
    if (!driver.waitForStarted()) {
        return {};
    }
    if (kill_after_ms >= 0 && !driver.waitForFinished(kill_after_ms)) {
        driver.kill();
    }
    driver.waitForFinished(60000);
    Run run;
    run.killed = driver.exitStatus() == QProcess::CrashExit;
    if (!run.killed && driver.exitCode() == 0) {
        run.checkpoints = driver.readAllStandardOutput().trimmed().toInt();
    }
    return run;
}

// One call on the program folder as the power-cut shim listed it.
struct ShimCall {
    QString what;  // create, write, pwrite, sendfile, ftruncate, fsync, fdatasync, rename, unlink
    QString name;  // the file's name ("from>to" for a rename)
    qint64 bytes = 0;
    friend bool operator==(const ShimCall&, const ShimCall&) = default;
};

struct ShimRun {
    bool killed = false;
    int checkpoints = -1;             // printed by a run that reached its end
    QList<ShimCall> calls;            // call n is calls[n - 1]
    QList<long> before_checkpoint;    // checkpoint k came after before_checkpoint[k - 1] calls
    long stopped_at = 0;              // the call it was stopped before
    ShimCall stopped;
};

// How a run is stopped: SIGKILL; a power cut that drops every write and every change of a name not
// flushed; a power cut after the file system's own records were written, which keeps the names as
// they were last changed but drops the unflushed writes.
enum class Stop { kill = 0, power = 1, power_names_kept = 2 };
const QStringList stop_names{"killed", "power cut", "power cut (names kept)"};

// Runs the driver to the end, or stops it before call `cut` of the folder.
ShimRun run_under_shim(const QString& folder, const QString& mode, long cut, Stop stop) {
    QTemporaryDir scratch;  // in the same temporary folder, so on the same file system
    QDir(scratch.path()).mkdir("keep");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", SORANOTE_POWER_CUT_SHIM);
    // A sanitizer build wants its run-time library loaded first; the shim's calls pass through it.
    environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    environment.insert("SORANOTE_SHIM_FOLDER", folder);
    environment.insert("SORANOTE_SHIM_KEEP", scratch.filePath("keep"));
    environment.insert("SORANOTE_SHIM_LOG", scratch.filePath("calls"));
    environment.insert("SORANOTE_SHIM_CUT", QString::number(cut));
    environment.insert("SORANOTE_SHIM_POWER", QString::number(int(stop)));
    QProcess driver;
    driver.setProcessEnvironment(environment);
    driver.start(SORANOTE_CRASH_DRIVER, {folder, "0", mode});
    ShimRun run;
    if (!driver.waitForStarted() || !driver.waitForFinished(60000)) {
        return run;
    }
    run.killed = driver.exitStatus() == QProcess::CrashExit;
    if (!run.killed && driver.exitCode() == 0) {
        run.checkpoints = driver.readAllStandardOutput().trimmed().toInt();
    }
    QFile log(scratch.filePath("calls"));
    if (!log.open(QIODevice::ReadOnly)) {
        return run;
    }
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(' ');
        if (f.size() == 3 && f[0] == "C") {
            run.before_checkpoint << f[2].toLong();
        } else if (f.size() == 5 && f[0] == "E") {
            run.calls << ShimCall{f[2], f[3], f[4].toLongLong()};
        } else if (f.size() == 5 && f[0] == "X") {
            run.stopped_at = f[1].toLong();
            run.stopped = {f[2], f[3], 0};
        }
    }
    return run;
}

// Where call n of a complete run falls: the step of the compaction (or the work before it) and
// its place among that step's calls.
struct Place {
    QString step;
    long index = 0;  // 1-based, within the step
    long count = 0;
};

Place place_of(const ShimRun& whole, long n) {
    const int first_compaction = int(whole.before_checkpoint.size()) - compaction_step_count + 1;
    int checkpoint = 0;  // the last checkpoint passed before call n
    while (checkpoint < whole.before_checkpoint.size() && whole.before_checkpoint[checkpoint] < n) {
        ++checkpoint;
    }
    const long begin = whole.before_checkpoint[checkpoint - 1];
    const long end = checkpoint < whole.before_checkpoint.size() ? whole.before_checkpoint[checkpoint]
                                                                 : long(whole.calls.size());
    // Before the compaction come the renumbering, the launch counter and the closing.
    const QString step = checkpoint >= first_compaction       ? compaction_step_names[checkpoint - first_compaction]
                         : checkpoint == first_compaction - 1 ? QString("closing")
                         : checkpoint == first_compaction - 2 ? QString("launch counter")
                                                              : "renumbering, checkpoint " + QString::number(checkpoint);
    return {step, n - begin, end - begin};
}

// The calls of one compaction step in a complete run: [first, last], or first > last if none.
std::pair<long, long> calls_of(const ShimRun& whole, CompactionStep step) {
    const int k = int(whole.before_checkpoint.size()) - compaction_step_count + int(step);
    const long first = whole.before_checkpoint[k - 1] + 1;
    const long last = k < whole.before_checkpoint.size() ? whole.before_checkpoint[k] : long(whole.calls.size());
    return {first, last};
}

QStringList settings_row(Connection& c) {
    QStringList row;
    Statement all = c.prepare("select * from " + quoted(table::settings));
    while (all.step()) {
        for (int i = 0; i < all.column_count(); ++i) {
            row << all.column_name(i) + "=" + stored_text(all.column(i));
        }
    }
    return row;
}

QStringList with_launch_count(QStringList row, qint64 count) {
    for (QString& f : row) {
        if (f.startsWith(field::launch_count + "=")) {
            f = field::launch_count + "=" + stored_text(count);
        }
    }
    return row;
}

// Every file of the folder but soranote.ini and the database.
QStringList other_files(const ProgramFolder& folder) {
    QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll("soranote.ini");
    names.removeAll(QFileInfo(folder.database()).fileName());
    return names;
}

qulonglong inode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

}  // namespace

class TestMaintenanceCrash : public QObject {
    Q_OBJECT

    // The questions as the folder was made; every later look must find exactly these.
    Snapshot original_;
    // The numbers before the current trial, which renumbering may or may not have replaced.
    Snapshot before_trial_;
    int trial_ = 0;

    void start(const ProgramFolder& folder, const QStringList& setup) {
        auto c = Connection::open(folder.database(), test_password);
        for (const QString& sql : setup) {
            c->exec(sql);
        }
        original_ = snapshot(*c);
        before_trial_ = original_;
    }

    // What the next start of the program sees: empty when the bank is whole. `settings` gets the
    // settings row.
    QString bank_problem(const ProgramFolder& folder, QStringList* settings = nullptr) {
        try {
            auto c = Connection::open(folder.database(), test_password);
            Statement check = c->prepare("pragma integrity_check");
            if (!check.step() || check.column(0).toString() != "ok") {
                return "integrity_check: " + check.column(0).toString();
            }
            if (settings) {
                *settings = settings_row(*c);
            }
            const Snapshot now = snapshot(*c);
            QStringList old_numbers;  // subjects whose numbers are only the old ones
            QStringList new_numbers;  // subjects whose numbers are only the new ones
            for (const auto& [table_name, original] : original_) {
                const TableSnapshot& table = now.at(table_name);
                if (table.rows != original.rows) {
                    return "questions of " + table_name + " lost or changed";
                }
                const TableSnapshot& before = before_trial_.at(table_name);
                if (table.numbers != before.numbers && table.numbers != renumbered(before)) {
                    return table_name + " half renumbered";
                }
                if (before.numbers != renumbered(before)) {
                    (table.numbers == before.numbers ? old_numbers : new_numbers) << table_name;
                }
            }
            // The subjects are renumbered together, on the way into the copy that replaces the file.
            if (!old_numbers.isEmpty() && !new_numbers.isEmpty()) {
                return "renumbered: " + new_numbers.join(", ") + "; not: " + old_numbers.join(", ");
            }
            return {};
        } catch (const DataError& e) {
            return QString::fromStdString(e.what());
        }
    }

    // The bank checked, then numbers muddled again for the next trial.
    void check_after_trial(const ProgramFolder& folder, const QString& what) {
        ++trial_;
        const QString problem = bank_problem(folder);
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(what + ": " + problem));
        }
        auto c = Connection::open(folder.database(), test_password);
        for (const QString& t : subject_tables_on_form()) {
            c->exec("update " + quoted(t) + " set \"番号\" = (rowid * " + QString::number(trial_ % 7 + 3) +
                    ") % 11");
        }
        before_trial_ = snapshot(*c);
    }

    // For the trials under the shim: a folder whose maintenance does everything (numbers to
    // renumber, the launch counter over its limit), put back to the same bytes before each trial
    // so that every run makes the same calls as the complete run surveyed first.
    std::unique_ptr<ProgramFolder> shim_folder_;
    QByteArray pristine_;
    QStringList pristine_settings_;
    ShimRun whole_;

    void prepare_shim_folder() {
        if (shim_folder_) {
            return;
        }
        shim_folder_ = std::make_unique<ProgramFolder>(bank(30, 2000),
                                                        std::map<QString, QVariant>{{field::launch_count, 51}});
        QStringList muddle{"delete from \"航空通信\" where \"番号\" % 7 = 0"};
        for (const QString& t : subject_tables_on_form()) {
            muddle << "update " + quoted(t) + " set \"番号\" = (rowid * 5) % 13";
        }
        start(*shim_folder_, muddle);
        {
            auto c = Connection::open(shim_folder_->database(), test_password);
            pristine_settings_ = settings_row(*c);
        }
        QFile file(shim_folder_->database());
        QVERIFY(file.open(QIODevice::ReadOnly));
        pristine_ = file.readAll();
        file.close();
        whole_ = run_under_shim(shim_folder_->path(), "edit", 0, Stop::kill);
        QVERIFY2(!whole_.killed && whole_.checkpoints == whole_.before_checkpoint.size() &&
                     whole_.checkpoints > compaction_step_count,
                 "the complete run under the shim");
        QCOMPARE(other_files(*shim_folder_), QStringList{});
        QCOMPARE(bank_problem(*shim_folder_), QString());
        qInfo("the complete maintenance makes %d calls on the folder over %d checkpoints",
              int(whole_.calls.size()), whole_.checkpoints);
    }

    void restore_pristine() {
        for (const QString& name : other_files(*shim_folder_)) {
            QVERIFY(QFile::remove(shim_folder_->file(name)));
        }
        QFile file(shim_folder_->database());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(pristine_), pristine_.size());
    }

    struct Outcome {
        QString place;
        bool counter_reset = false;
        QStringList left;
    };

    // Stops the maintenance before call `cut`, then checks what the next start and the next
    // maintenance find.
    Outcome cut_trial(long cut, Stop stop) {
        restore_pristine();
        const ProgramFolder& folder = *shim_folder_;
        const ShimCall& planned = whole_.calls.at(cut - 1);
        const Place place = place_of(whole_, cut);
        Outcome outcome;
        outcome.place = QString("%1, call %2 of %3 (%4 %5)")
                            .arg(place.step)
                            .arg(place.index)
                            .arg(place.count)
                            .arg(planned.what, planned.name);
        const QString what = stop_names[int(stop)] + " in " + outcome.place;
        const ShimRun run = run_under_shim(folder.path(), "edit", cut, stop);
        // Every run from the same bytes makes the same calls, so the stop lands where planned.
        if (!run.killed || run.stopped_at != cut || run.stopped.what != planned.what ||
            run.stopped.name != planned.name) {
            QTest::qFail(qPrintable(what + ": stopped at " + QString::number(run.stopped_at) + " " +
                                    run.stopped.what + " " + run.stopped.name),
                         __FILE__, __LINE__);
            return outcome;
        }
        QStringList settings;
        const QString problem = bank_problem(folder, &settings);
        if (!problem.isEmpty()) {
            QTest::qFail(qPrintable(what + ": " + problem), __FILE__, __LINE__);
            return outcome;
        }
        // The counter goes back to 0 in a commit of its own before the compaction. A kill keeps it;
        // a power cut may take it back with everything after it, but nothing else in the row moves.
        outcome.counter_reset = settings == with_launch_count(pristine_settings_, 0);
        const bool in_compaction = compaction_step_names.contains(place.step);
        if (!(outcome.counter_reset || (settings == pristine_settings_ && (stop != Stop::kill || !in_compaction)))) {
            QTest::qFail(qPrintable(what + ": settings row " + settings.join(", ")), __FILE__, __LINE__);
            return outcome;
        }
        outcome.left = other_files(folder);

        // The next start removes the working copies. (A journal of the database that is not hot
        // stays until the next write.)
        const Run next_start = run_driver(folder.path(), 0, "open");
        QStringList copies_left;
        for (const QString& name : other_files(folder)) {
            if (name.startsWith(working_copy_name) || name.startsWith(compacted_copy_name)) {
                copies_left << name;
            }
        }
        if (next_start.killed || next_start.checkpoints != 0 || !copies_left.isEmpty()) {
            QTest::qFail(qPrintable(what + ": after the next start " + copies_left.join(", ")), __FILE__, __LINE__);
            return outcome;
        }

        // The next maintenance: it runs to the end, replaces the file and leaves nothing behind.
        const qulonglong before = inode_of(folder.database());
        const Run next = run_driver(folder.path(), 0, "edit");
        QStringList next_settings;
        const QString next_problem = bank_problem(folder, &next_settings);
        if (next.killed || next.checkpoints != whole_.checkpoints || inode_of(folder.database()) == before ||
            !other_files(folder).isEmpty() || !next_problem.isEmpty() ||
            next_settings != with_launch_count(pristine_settings_, 0)) {
            QTest::qFail(qPrintable(what + ": the next maintenance failed: " + next_problem + " left " +
                                    other_files(folder).join(", ")),
                         __FILE__, __LINE__);
            return outcome;
        }
        qInfo("%s: bank whole; launch counter %s; left: %s; the next start removed the copies and the next "
              "maintenance replaced the file",
              qPrintable(what), outcome.counter_reset ? "reset" : "as before",
              outcome.left.isEmpty() ? "nothing" : qPrintable(outcome.left.join(", ")));
        return outcome;
    }

private slots:
    void killed_at_every_checkpoint_data() {
        QTest::addColumn<int>("per_subject");
        QTest::addColumn<QStringList>("setup");
        // The counter's maintenance is the editor's without the renumbering, so one folder does.
        QTest::addColumn<QStringList>("modes");
        QTest::newRow("questions deleted") << 40
                                           << QStringList{"delete from \"航空工学\" where \"番号\" in (3, 9)",
                                                          "delete from \"航空法規\" where \"番号\" = 1"}
                                           << QStringList{"edit", "counter"};
        QTest::newRow("mixed example numbers, an empty table")
            << 30
            << QStringList{"update \"空中航法\" set \"例題番号\" = 'B-' || \"番号\" where \"番号\" % 3 = 0",
                           "update \"航空法規\" set \"例題番号\" = 500 - \"番号\"",
                           "delete from \"航空通信\""}
            << QStringList{"edit"};
        QTest::newRow("example numbers tied")
            << 20 << QStringList{"update \"航空気象\" set \"例題番号\" = \"番号\" % 4"}
            << QStringList{"edit"};
    }

    void killed_at_every_checkpoint() {
        QFETCH(int, per_subject);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, modes);
        ProgramFolder folder(bank(per_subject, 3000));
        start(folder, setup);
        check_after_trial(folder, "before the first run");

        for (const QString& mode : modes) {
            const Run whole = run_driver(folder.path(), 0, mode);
            QVERIFY2(!whole.killed && whole.checkpoints > compaction_step_count, qPrintable(mode));
            if (mode == "edit") {
                auto c = Connection::open(folder.database(), test_password);
                for (const auto& [table_name, before] : before_trial_) {
                    QCOMPARE(snapshot_table(*c, table_name).numbers, renumbered(before));
                }
            }
            check_after_trial(folder, mode + " run to the end");
            for (int k = 1; k <= whole.checkpoints; ++k) {
                const QString what = mode + " killed at checkpoint " + QString::number(k);
                QVERIFY2(run_driver(folder.path(), k, mode).killed, qPrintable(what));
                check_after_trial(folder, what);
            }
        }
    }

    // SIGKILL and power cut before chosen calls of each step of the compaction: the pieces of the
    // copy, the writes of the export, the flushes, the rename and what follows it.
    void cut_inside_each_step_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<double>>("positions");  // 0 the step's first call, 1 its last
        // The copy and the export are a creation and then pieces and pages: halfway and before the
        // last write. The steps after them make one call each.
        const QList<double> inside = sanitized ? QList<double>{0.5} : QList<double>{0.5, 1};
        QTest::newRow("copy") << int(CompactionStep::copy_working) << inside;
        QTest::newRow("export") << int(CompactionStep::export_compacted) << inside;
        QTest::newRow("flush of the copy") << int(CompactionStep::flush_compacted) << QList<double>{0};
        QTest::newRow("rename") << int(CompactionStep::replace_database) << QList<double>{0};
        QTest::newRow("flush of the folder") << int(CompactionStep::flush_folder) << QList<double>{0};
        QTest::newRow("removal of the working copy") << int(CompactionStep::remove_working) << QList<double>{0};
    }

    void cut_inside_each_step() {
        QFETCH(int, step);
        QFETCH(QList<double>, positions);
        prepare_shim_folder();
        const auto [first, last] = calls_of(whole_, CompactionStep(step));
        QVERIFY2(first <= last, "the step makes no call on the folder");
        QList<long> cuts;
        for (double p : positions) {
            const long cut = first + std::lround(p * double(last - first));
            if (!cuts.contains(cut)) {
                cuts << cut;
            }
        }
        for (const Stop stop : {Stop::kill, Stop::power, Stop::power_names_kept}) {
            for (const long cut : cuts) {
                cut_trial(cut, stop);
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
    }

    // Power cuts spread over every call of the maintenance, renumbering included, of both kinds.
    void power_cut_anywhere() {
        prepare_shim_folder();
        const int trials = sanitized ? 6 : 20;
        const long calls = whole_.calls.size();
        std::map<QString, int> by_step;
        int reset = 0;
        int left = 0;
        for (int i = 0; i < trials; ++i) {
            const long cut = 1 + (calls - 1) * i / (trials - 1);
            const Outcome outcome = cut_trial(cut, i % 2 ? Stop::power_names_kept : Stop::power);
            if (QTest::currentTestFailed()) {
                return;
            }
            ++by_step[outcome.place.section(',', 0, 0)];
            reset += outcome.counter_reset ? 1 : 0;
            left += outcome.left.isEmpty() ? 0 : 1;
        }
        QStringList steps;
        for (const auto& [step, count] : by_step) {
            steps << step + ": " + QString::number(count);
        }
        qInfo("%d power cuts, 0 banks lost; counter reset kept by %d; files left by %d, the copies removed by "
              "the next start, the rest by the next maintenance; cuts by step: %s",
              trials, reset, left, qPrintable(steps.join("; ")));
    }

    void killed_at_random_moments() {
        ProgramFolder folder(bank(200, 4000));
        start(folder, {"delete from \"航空気象\" where \"番号\" % 10 = 0"});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!run_driver(folder.path(), 0, "edit").killed);
        const int whole_ms = int(clock.elapsed());
        check_after_trial(folder, "run to the end");

        QRandomGenerator random(2010);
        int killed = 0;
        for (int i = 0; i < 12; ++i) {
            const QString mode = i % 3 == 2 ? "counter" : "edit";
            const int after_ms = random.bounded(whole_ms + 1);
            killed += run_driver(folder.path(), 0, mode, after_ms).killed ? 1 : 0;
            check_after_trial(folder, mode + " killed after " + QString::number(after_ms) + " ms");
        }
        qInfo("%d of 12 runs were killed before they ended; %d trials in all", killed, trial_);
    }
};

QTEST_GUILESS_MAIN(TestMaintenanceCrash)
#include "test_maintenance_crash.moc"
