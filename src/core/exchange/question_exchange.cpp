#include "core/exchange/question_exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <map>
#include <set>

#include "core/data/renumber.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/database_builder.h"
#include "core/data/figure_file.h"
#include "core/data/picture_type.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/exchange/csv_table.h"

namespace exchange {

using data::BankError;
using data::BankQuestion;
using data::BankSubject;
namespace field = data::field;

namespace {

const std::map<QString, QString>& stems() {
    static const std::map<QString, QString> names{
        {data::table::law, "aviation_law"},      {data::table::communications, "communications"},
        {data::table::navigation, "navigation"}, {data::table::meteorology, "meteorology"},
        {data::table::engineering, "engineering"},
    };
    return names;
}

// The CSV columns in the order they are written. 問題ID comes first: it is what ties a row to
// its question when the file is read back, and a hand-made file may leave it out.
QStringList csv_columns() {
    return {field::question_id, field::example_number, field::question,  field::choice(1),
            field::choice(2),   field::choice(3),      field::choice(4), field::choice(5),
            field::correct,     field::fixed_pitch,    field::figure,    field::explanation,
            field::source};
}

QString with_line_feeds(QString text) {
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

qint64 file_size(const QString& path) { return QFileInfo(path).size(); }

// Spreads the progress of one file of several over the bytes of all of them.
struct FileProgress {
    const Progress& progress;
    qint64 total = 0;
    qint64 before = 0;  // bytes of the files already read

    void within(qint64 file_bytes, qint64 done, qint64 all) const {
        if (progress && all > 0) {
            progress(before + file_bytes * done / all, total);
        }
    }
    void file_done(qint64 file_bytes) {
        before += file_bytes;
        if (progress) {
            progress(before, total);
        }
    }
};

// The subject a CSV file is for, from its name: the table name or the bank file's name.
QString subject_of_csv(const QString& path) {
    const QString stem = QFileInfo(path).completeBaseName();
    for (const auto& [table, bank_stem] : stems()) {
        if (stem == table || stem == bank_stem) {
            return table;
        }
    }
    QStringList names;
    for (const QString& t : data::subject_tables_on_form()) {
        names << t + ".csv";
    }
    throw BankError(path, 0, "ファイル名から科目がわかりません (" + names.join(", ") + " のどれかにします)");
}

class CsvSubjectReader {
public:
    explicit CsvSubjectReader(QString path) : path_(std::move(path)), folder_(QFileInfo(path_).absoluteDir()) {}

    BankSubject read(const std::function<void(qint64, qint64)>& progress) {
        const QString text = decode_spreadsheet_text(path_, data::read_question_file(path_));
        BankSubject subject;
        subject.table_name = subject_of_csv(path_);
        subject.source_file = path_;
        bool header_read = false;
        int done = 0;
        // Record by record: only the questions stay, never every cell of the file at once.
        parse_csv(path_, text, [&](CsvRecord&& record, qsizetype read, qsizetype length) {
            ++done;
            if (is_blank(record)) {
                return;
            }
            if (!header_read) {
                read_header(record);
                header_read = true;
                return;
            }
            BankQuestion q = question(record);
            q.number = int(subject.questions.size()) + 1;
            subject.questions.push_back(std::move(q));
            if (progress && done % 500 == 0) {
                progress(read, length);
            }
        });
        if (!header_read) {
            throw BankError(path_, 1, "見出しの行 (" + csv_columns().join(",") + ") がありません");
        }
        return subject;
    }

private:
    [[noreturn]] void fail(int line, const QString& reason) const { throw BankError(path_, line, reason); }

    static bool is_blank(const CsvRecord& record) {
        return std::all_of(record.cells.begin(), record.cells.end(),
                           [](const QString& c) { return c.trimmed().isEmpty(); });
    }

    void read_header(const CsvRecord& record) {
        const QStringList known = csv_columns();
        for (int i = 0; i < record.cells.size(); ++i) {
            const QString name = record.cells[i].trimmed();
            if (name.isEmpty()) {
                continue;  // a column without a name must stay empty; checked row by row
            }
            if (!known.contains(name)) {
                fail(record.line, "知らない列です: " + name + " (使える列: " + known.join(", ") + ")");
            }
            if (column_.count(name)) {
                fail(record.line, "列 " + name + " が二度あります");
            }
            column_[name] = i;
        }
        for (const QString& name : {field::example_number, field::question, field::choice(1), field::choice(2),
                                    field::choice(3), field::choice(4), field::correct}) {
            if (!column_.count(name)) {
                fail(record.line, "列 " + name + " がありません");
            }
        }
        named_columns_ = record.cells.size();
    }

    QString cell(const CsvRecord& record, const QString& name) const {
        const auto it = column_.find(name);
        if (it == column_.end() || it->second >= record.cells.size()) {
            return {};
        }
        return record.cells[it->second];
    }

    qint64 identity(const CsvRecord& record) {
        const QString text = cell(record, field::question_id).trimmed();
        if (text.isEmpty()) {
            return 0;
        }
        const auto id = data::identity_from_text(text);
        if (!id) {
            fail(record.line, "問題ID は 1 以上の整数です: " + text);
        }
        if (const auto [at, fresh] = identity_lines_.emplace(*id, record.line); !fresh) {
            fail(record.line, "問題ID " + text + " は " + QString::number(at->second) + " 行目にもあります");
        }
        return *id;
    }

    BankQuestion question(const CsvRecord& record) {
        for (int i = 0; i < record.cells.size(); ++i) {
            if (record.cells[i].contains(QChar(0))) {
                fail(record.line, QString("%1 列目に NUL 文字 (0x00) があります").arg(i + 1));
            }
            const bool named = i < named_columns_ &&
                               std::any_of(column_.begin(), column_.end(), [i](const auto& c) { return c.second == i; });
            if (!named && !record.cells[i].trimmed().isEmpty()) {
                fail(record.line, QString("%1 列目は見出しのない列ですが、値があります").arg(i + 1));
            }
        }
        BankQuestion q;
        q.identity = identity(record);
        q.example_number = from_spreadsheet_text(cell(record, field::example_number).trimmed());
        q.text = with_line_feeds(from_spreadsheet_text(cell(record, field::question)));
        for (int k = 1; k <= 5; ++k) {
            q.choices[k - 1] = with_line_feeds(from_spreadsheet_text(cell(record, field::choice(k))));
        }
        const QString correct = cell(record, field::correct).normalized(QString::NormalizationForm_KC).trimmed();
        bool ok = false;
        q.correct = correct.toInt(&ok);
        if (!ok) {
            fail(record.line, "正解は数字です: " + correct);
        }
        const QString fixed = cell(record, field::fixed_pitch).trimmed();
        if (fixed != "はい" && fixed != "いいえ" && !fixed.isEmpty()) {
            fail(record.line, "等幅フォントは はい か いいえ (空欄はいいえ) です: " + fixed);
        }
        q.fixed_pitch = fixed == "はい";
        q.explanation = with_line_feeds(from_spreadsheet_text(cell(record, field::explanation)));
        q.source = with_line_feeds(from_spreadsheet_text(cell(record, field::source)));
        if (const auto problem = data::question_problem(q)) {
            fail(record.line, problem->reason);
        }
        read_figure(record.line, cell(record, field::figure).trimmed(), q);
        return q;
    }

    // Figures are named relative to the CSV file's folder and must lie inside it.
    void read_figure(int line, QString name, BankQuestion& q) {
        if (name.isEmpty()) {
            return;
        }
        name.replace('\\', '/');  // as written on Windows
        const QString clean = QDir::cleanPath(name);
        if (QDir::isAbsolutePath(clean) || clean.contains(':') || clean == ".." || clean.startsWith("../")) {
            fail(line, "図のファイルは CSV ファイルのフォルダーの中に置いてください: " + name);
        }
        auto cached = figures_.find(clean);
        if (cached == figures_.end()) {
            QString why;
            const QByteArray bytes = data::read_figure_file(folder_.path(), clean, &why);
            if (!why.isEmpty()) {
                fail(line, why);
            }
            if (bytes.isEmpty()) {
                fail(line, "図のファイルが空です: " + name);
            }
            if (data::picture_extension(bytes).isEmpty()) {
                fail(line, "図のファイルが画像 (JPEG, PNG, GIF, BMP) ではありません: " + name);
            }
            cached = figures_.emplace(clean, bytes).first;
        }
        q.figure_file = clean;
        q.figure = cached->second;  // shared, not copied, when several questions use one picture
    }

    QString path_;
    QDir folder_;
    std::map<QString, int> column_;
    int named_columns_ = 0;
    std::map<QString, QByteArray> figures_;
    std::map<qint64, int> identity_lines_;
};

// A value that can stand after "key: " on its line and read back the same.
bool fits_on_key_line(const QString& value) {
    return !value.isEmpty() && value == value.trimmed() && !value.contains('\n') && !value.contains('\r');
}

// "key:" alone, then the text in "> " lines (a line that is just ">" for an empty one).
QString text_block(const QString& key, const QString& value) {
    QString out = key + ":\n";
    if (value.isEmpty()) {
        return out;
    }
    for (const QString& line : with_line_feeds(value).split('\n')) {
        out += line.isEmpty() ? QString(">\n") : "> " + line + "\n";
    }
    return out;
}

QString bank_field(const QString& key, const QString& value) {
    return fits_on_key_line(value) ? key + ": " + value + "\n" : text_block(key, value);
}

QString bank_text(const BankSubject& s) {
    QString out = "科目: " + s.table_name + "\n";
    for (const BankQuestion& q : s.questions) {
        out += "\n## " + QString::number(q.number) + "\n";
        if (q.identity > 0) {
            out += field::question_id + ": " + QString::number(q.identity) + "\n";
        }
        out += bank_field(field::example_number, q.example_number);
        out += text_block(field::question, q.text);
        for (int k = 1; k <= 5; ++k) {
            if (k <= 4 || !q.choices[4].isEmpty()) {
                out += bank_field(field::choice(k), q.choices[k - 1]);
            }
        }
        out += field::correct + ": " + QString::number(q.correct) + "\n";
        out += field::fixed_pitch + ": " + (q.fixed_pitch ? "はい" : "いいえ") + "\n";
        if (!q.figure.isEmpty()) {
            out += field::figure + ": " + q.figure_file + "\n";
        }
        if (!q.explanation.isEmpty()) {
            out += text_block(field::explanation, q.explanation);
        }
        if (!q.source.isEmpty()) {
            out += bank_field(field::source, q.source);
        }
    }
    return out;
}

QByteArray csv_text(const BankSubject& s) {
    std::vector<QStringList> records{csv_columns()};
    for (const BankQuestion& q : s.questions) {
        records.push_back({q.identity > 0 ? QString::number(q.identity) : QString(),
                           spreadsheet_text(q.example_number), spreadsheet_text(q.text),
                           spreadsheet_text(q.choices[0]), spreadsheet_text(q.choices[1]),
                           spreadsheet_text(q.choices[2]), spreadsheet_text(q.choices[3]),
                           spreadsheet_text(q.choices[4]),
                           QString::number(q.correct), q.fixed_pitch ? "はい" : "いいえ",
                           q.figure.isEmpty() ? QString() : "figures/" + q.figure_file,
                           spreadsheet_text(q.explanation), spreadsheet_text(q.source)});
    }
    return csv_document(records);
}

void write_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw BankError(path, 0, "書き込めません: " + file.errorString());
    }
}

// 例題番号 as its stored value reads: a number in its shortest exact form, or the text.
QString stored_text(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) {
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return v.isNull() ? QString() : v.toString();
}

// 例題番号 as the database will compare it: "101", "101.0" and " 101" are one number.
QString example_key(const QString& text) {
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    return number ? QString::number(value, 'g', QLocale::FloatingPointShortest) : text;
}

}  // namespace

QString bank_file_stem(const QString& table_name) {
    const auto it = stems().find(table_name);
    return it == stems().end() ? QString() : it->second;
}

Format format_of_folder(const QString& folder) {
    return QDir(folder).entryList({"*.csv"}, QDir::Files).isEmpty() ? Format::bank : Format::csv;
}

std::vector<BankSubject> read_folder(const QString& folder, Format format, const Progress& progress) {
    const QDir dir(folder);
    if (!dir.exists()) {
        throw BankError(folder, 0, "フォルダーがありません");
    }
    const QString pattern = format == Format::csv ? "*.csv" : "*.txt";
    const QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        throw BankError(folder, 0, "問題のファイル (" + pattern + ") がありません");
    }
    FileProgress overall{progress};
    for (const QString& name : names) {
        overall.total += file_size(dir.filePath(name));
    }
    std::vector<BankSubject> subjects;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const qint64 bytes = file_size(path);
        auto within = [&](qint64 done, qint64 all) { overall.within(bytes, done, all); };
        BankSubject s = format == Format::csv ? CsvSubjectReader(path).read(within)
                                              : data::parse_bank_subject(path, dir.filePath("figures"), within);
        for (const BankSubject& earlier : subjects) {
            if (earlier.table_name == s.table_name) {
                throw BankError(path, 1, s.table_name + " は " + earlier.source_file + " にもあります");
            }
        }
        subjects.push_back(std::move(s));
        overall.file_done(bytes);
    }
    return subjects;
}

std::vector<BankSubject> read_database(data::Connection& connection, const Progress& progress) {
    std::vector<BankSubject> subjects;
    const auto& tables = data::subject_tables_on_form();
    qint64 done = 0;
    for (const QString& table : tables) {
        auto rs = data::open_recordset(connection, table);
        rs->sort(field::example_number);
        BankSubject s;
        s.table_name = table;
        int number = 0;
        for (rs->move_first(); !rs->eof(); rs->move_next()) {
            BankQuestion q;
            q.number = ++number;
            // A file from before identities, read without upgrading it, has none to give.
            q.identity = rs->has_field(field::question_id) ? rs->value(field::question_id).toLongLong() : 0;
            q.example_number = stored_text(rs->value(field::example_number));
            q.text = rs->text(field::question);
            for (int k = 1; k <= 5; ++k) {
                q.choices[k - 1] = rs->text(field::choice(k));
            }
            q.correct = rs->value(field::correct).toInt();
            q.fixed_pitch = rs->flag(field::fixed_pitch);
            if (rs->has_field(field::explanation)) {  // absent only in a file read without upgrading
                q.explanation = rs->text(field::explanation);
                q.source = rs->text(field::source);
            }
            q.figure = rs->value(field::figure).toByteArray();
            if (!q.figure.isEmpty()) {
                const QString type = data::picture_extension(q.figure);
                q.figure_file = QString("%1_%2.%3")
                                    .arg(bank_file_stem(table))
                                    .arg(number, 5, 10, QChar('0'))
                                    .arg(type.isEmpty() ? QString("bin") : type);
            }
            s.questions.push_back(std::move(q));
        }
        subjects.push_back(std::move(s));
        if (progress) {
            progress(++done, qint64(tables.size()));
        }
    }
    return subjects;
}

void write_folder(const std::vector<BankSubject>& subjects, const QString& folder, Format format,
                  const Progress& progress) {
    const QFileInfo target(folder);
    if (target.exists() && (!target.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                          QDir::Hidden | QDir::System))) {
        throw BankError(folder, 0, "書き出し先が空のフォルダーではありません");
    }
    const QString building = target.absoluteFilePath() + ".writing-" + QString::number(QCoreApplication::applicationPid());
    QDir(building).removeRecursively();
    if (!QDir().mkpath(building)) {
        throw BankError(building, 0, "フォルダーを作れません");
    }
    try {
        const QDir out(building);
        qint64 total = 0;
        for (const BankSubject& s : subjects) {
            total += qint64(s.questions.size()) + 1;
        }
        qint64 done = 0;
        for (const BankSubject& s : subjects) {
            for (const BankQuestion& q : s.questions) {
                if (!q.figure.isEmpty()) {
                    out.mkpath("figures");
                    write_file(out.filePath("figures/" + q.figure_file), q.figure);
                }
                if (progress && ++done % 200 == 0) {
                    progress(done, total);
                }
            }
            if (format == Format::csv) {
                write_file(out.filePath(s.table_name + ".csv"), csv_text(s));
            } else {
                write_file(out.filePath(bank_file_stem(s.table_name) + ".txt"), bank_text(s).toUtf8());
            }
            if (progress) {
                progress(++done, total);
            }
        }
        if (target.exists() && !QDir().rmdir(target.absoluteFilePath())) {
            throw BankError(folder, 0, "書き出し先のフォルダーを置き換えられません");
        }
        if (!QDir().rename(building, target.absoluteFilePath())) {
            throw BankError(folder, 0, "書き出したフォルダーの名前を変えられません");
        }
    } catch (...) {
        QDir(building).removeRecursively();
        throw;
    }
}

namespace {

// The subject's questions by identity (rows without one are kept by row id under a key below 0),
// and how many study record rows each identity has.
struct PresentSubject {
    std::map<qint64, qint64> row_of;  // 問題ID -> rowid
    std::map<qint64, QString> example_number;
    std::map<qint64, qint64> record_rows;

    PresentSubject(data::Connection& connection, const QString& table_name) {
        data::Statement rows =
            connection.prepare("select rowid, " + data::quoted(field::question_id) + ", " +
                               data::quoted(field::example_number) + " from " + data::quoted(table_name));
        while (rows.step()) {
            const qint64 rowid = rows.column(0).toLongLong();
            const QVariant id = rows.column(1);
            const qint64 key = id.isNull() ? -rowid : id.toLongLong();
            row_of[key] = rowid;
            example_number[key] = stored_text(rows.column(2));
        }
        data::Statement record = connection.prepare(
            "select " + data::quoted(field::question_id) + ", count(*) from " +
            data::quoted(data::table::study_record) + " where " + data::quoted(field::subject) +
            " = ? group by " + data::quoted(field::question_id));
        record.bind(1, table_name);
        while (record.step()) {
            record_rows[record.column(0).toLongLong()] = record.column(1).toLongLong();
        }
    }

    bool holds(const BankQuestion& q) const { return q.identity > 0 && row_of.count(q.identity); }
};

struct SubjectPlan {
    SubjectCount count;
    std::vector<qint64> removed;  // identities (below 0: row ids negated) of the questions that go
};

SubjectPlan plan_subject(const PresentSubject& present, const BankSubject& s, ImportMode mode) {
    SubjectPlan plan;
    SubjectCount& c = plan.count;
    c.table_name = s.table_name;
    c.imported = int(s.questions.size());
    std::set<qint64> kept;
    for (const BankQuestion& q : s.questions) {
        if (present.holds(q)) {
            if (!kept.insert(q.identity).second) {
                throw data::DataError("問題ID " + std::to_string(q.identity) + " appears twice in " +
                                      s.table_name.toStdString());
            }
            ++c.updated;
        } else {
            ++c.added;
        }
    }
    if (mode == ImportMode::replace) {
        for (const auto& [id, rowid] : present.row_of) {
            if (!kept.count(id)) {
                plan.removed.push_back(id);
                const auto rows = present.record_rows.find(id);
                c.record_rows_lost += rows == present.record_rows.end() ? 0 : rows->second;
            }
        }
    }
    c.removed = int(plan.removed.size());
    c.total = int(present.row_of.size()) - c.removed + c.added;
    // 例題番号 that more questions than one will share: allowed, but most often a question read in
    // twice, so the user hears of it before anything is written.
    std::map<QString, int> uses;
    for (const BankQuestion& q : s.questions) {
        ++uses[example_key(q.example_number)];
    }
    const std::set<qint64> removed(plan.removed.begin(), plan.removed.end());
    for (const auto& [id, text] : present.example_number) {
        if (!kept.count(id) && !removed.count(id)) {
            ++uses[example_key(text)];
        }
    }
    for (const auto& [text, n] : uses) {
        if (n > 1) {
            c.shared_example_numbers << text;
        }
    }
    return plan;
}

void check_subject_table(const QString& name) {
    if (!data::is_subject_table(name)) {
        throw data::DataError("not a subject table: " + name.toStdString());
    }
}

}  // namespace

std::vector<SubjectCount> plan_import(data::Connection& connection, const std::vector<BankSubject>& subjects,
                                      ImportMode mode) {
    std::vector<SubjectCount> counts;
    for (const BankSubject& s : subjects) {
        check_subject_table(s.table_name);
        counts.push_back(plan_subject(PresentSubject(connection, s.table_name), s, mode).count);
    }
    return counts;
}

qint64 record_rows_lost(const std::vector<SubjectCount>& counts) {
    qint64 rows = 0;
    for (const SubjectCount& c : counts) {
        rows += c.record_rows_lost;
    }
    return rows;
}

QString plan_line(const SubjectCount& c) {
    QString line = QString("  %1  %2 問: 更新 %3 問、追加 %4 問、削除 %5 問")
                       .arg(c.table_name)
                       .arg(c.imported)
                       .arg(c.updated)
                       .arg(c.added)
                       .arg(c.removed);
    if (c.record_rows_lost > 0) {
        line += QString(" (削除する問題の学習記録 %1 件も消えます)").arg(c.record_rows_lost);
    }
    if (!c.shared_example_numbers.isEmpty()) {
        const int shown = 5;
        QStringList names = c.shared_example_numbers.mid(0, shown);
        if (c.shared_example_numbers.size() > shown) {
            names << QString("ほか %1 件").arg(c.shared_example_numbers.size() - shown);
        }
        line += "\n    注意: 同じ例題番号の問題が複数になります: " + names.join(", ");
    }
    return line;
}

std::vector<SubjectCount> import_subjects(data::Connection& connection,
                                          const std::vector<BankSubject>& subjects, ImportMode mode,
                                          const Progress& progress) {
    qint64 total = 0;
    for (const BankSubject& s : subjects) {
        total += 2 * qint64(s.questions.size());  // each question is written, then numbered
    }
    qint64 done = 0;
    auto step = [&](qint64 amount) {
        done += amount;
        if (progress) {
            progress(done, total);
        }
    };
    std::vector<SubjectCount> counts;
    data::Transaction transaction(connection);
    for (const BankSubject& s : subjects) {
        check_subject_table(s.table_name);
        const QString table = data::quoted(s.table_name);
        const PresentSubject present(connection, s.table_name);
        const SubjectPlan plan = plan_subject(present, s, mode);
        // A known question keeps its 番号 for now, its marks and its identity; only what the file
        // says about it changes.
        QStringList assignments;
        for (const QString& f : data::question_content_fields()) {
            assignments << data::quoted(f) + " = ?";
        }
        data::Statement update = connection.prepare("update " + table + " set " + assignments.join(", ") +
                                                    " where " + data::quoted(field::question_id) + " = ?");
        // New questions go in after every present one, so that questions sharing a 例題番号 keep
        // the present ones first and the file's order after them when numbered.
        data::Statement last = connection.prepare("select coalesce(max(cast(" + data::quoted(field::number) +
                                                  " as integer)), 0) from " + table);
        const qint64 base = last.step() ? last.column(0).toLongLong() : 0;
        // New questions are copied and written a thousand at a time, never all at once.
        BankSubject added;
        added.table_name = s.table_name;
        int added_count = 0;
        auto write_added = [&] {
            data::insert_questions(connection, added, [&](int) { step(1); });
            added.questions.clear();
        };
        for (const BankQuestion& q : s.questions) {
            if (!present.holds(q)) {
                added.questions.push_back(q);
                added.questions.back().number = int(base) + ++added_count;
                if (added.questions.size() == 1000) {
                    write_added();
                }
                continue;
            }
            update.reset();
            update.bind(data::bind_question_content(update, 1, q), q.identity).run();
            step(1);
        }
        write_added();
        // Removed only now, after the new questions took their identities: a removed question's
        // identity is never given again. Its study record rows stay behind, unreachable, as after
        // a deletion in the editor; the identity trigger counts them so no identity is reused.
        data::Statement remove = connection.prepare("delete from " + table + " where rowid = ?");
        for (const qint64 id : plan.removed) {
            remove.reset();
            remove.bind(1, present.row_of.at(id)).run();
        }
        auto rs = data::open_recordset(connection, s.table_name);
        data::renumber_rows(*rs);
        step(qint64(s.questions.size()));
        SubjectCount count = plan.count;
        count.total = rs->record_count();
        counts.push_back(count);
    }
    transaction.commit();
    return counts;
}

}  // namespace exchange
