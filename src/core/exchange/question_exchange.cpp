#include "core/exchange/question_exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/data/renumber.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/database_builder.h"
#include "core/data/figure_file.h"
#include "core/data/picture_type.h"
#include "core/data/schema.h"
#include "core/data/schema_upgrade.h"
#include "core/data/value_order.h"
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
    explicit CsvSubjectReader(QString path, data::Figures figures = data::Figures::read)
        : path_(std::move(path)), folder_(QFileInfo(path_).absoluteDir()), figures_(figures) {}

    // Hands on each question as it is read; returns the subject's table name. `code`, when given,
    // is the text's code as found before (the file is then not checked for it again) and is set
    // to the code found.
    QString read(const std::function<void(BankQuestion&&)>& each, const std::function<void(qint64, qint64)>& progress,
                 std::optional<TextCode>* code = nullptr) {
        const QString table_name = subject_of_csv(path_);
        const data::ByteSource source = data::question_file_bytes(path_);
        const TextCode used = code && code->has_value() ? **code : spreadsheet_code(path_, source);
        if (code) {
            *code = used;
        }
        const qint64 size = file_size(path_);
        bool header_read = false;
        int done = 0;
        int count = 0;
        // Record by record: only one question is ever held, never every cell of the file.
        CsvParser parser(path_, [&](CsvRecord&& record, qsizetype, qsizetype) {
            if (is_blank(record)) {
                return;
            }
            if (!header_read) {
                read_header(record);
                header_read = true;
                return;
            }
            BankQuestion q = question(record);
            q.number = ++count;
            each(std::move(q));
        });
        decode_spreadsheet_pieces(path_, source, used, [&](const QString& text, qint64 read) {
            parser.feed(text);
            if (progress && ++done % 4 == 0) {
                progress(read, size);
            }
        });
        parser.finish();
        if (!header_read) {
            throw BankError(path_, 1, "見出しの行 (" + csv_columns().join(",") + ") がありません");
        }
        return table_name;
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
        q.figure_file = clean;
        if (figures_ == data::Figures::check && checked_figures_.count(clean)) {
            return;
        }
        if (clean != last_figure_) {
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
            if (figures_ == data::Figures::check) {
                checked_figures_.insert(clean);
                return;
            }
            last_figure_ = clean;
            last_figure_bytes_ = bytes;
        }
        q.figure = last_figure_bytes_;  // shared, not copied, when questions in a row use one picture
    }

    QString path_;
    QDir folder_;
    data::Figures figures_;
    std::map<QString, int> column_;
    int named_columns_ = 0;
    std::set<QString> checked_figures_;
    QString last_figure_;
    QByteArray last_figure_bytes_;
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

// One question as the bank folder's subject file writes it.
QString bank_question(const BankQuestion& q) {
    QString out = "\n## " + QString::number(q.number) + "\n";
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
    return out;
}

// One question as a CSV row, in the order of csv_columns().
QStringList csv_row(const BankQuestion& q) {
    return {q.identity > 0 ? QString::number(q.identity) : QString(),
            spreadsheet_text(q.example_number), spreadsheet_text(q.text),
            spreadsheet_text(q.choices[0]), spreadsheet_text(q.choices[1]),
            spreadsheet_text(q.choices[2]), spreadsheet_text(q.choices[3]),
            spreadsheet_text(q.choices[4]),
            QString::number(q.correct), q.fixed_pitch ? "はい" : "いいえ",
            q.figure.isEmpty() ? QString() : "figures/" + q.figure_file,
            spreadsheet_text(q.explanation), spreadsheet_text(q.source)};
}

// 例題番号 as the database will compare it: "101", "101.0" and " 101" are one number.
QString example_key(const QString& text) {
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    return number ? QString::number(value, 'g', QLocale::FloatingPointShortest) : text;
}

// Writes subject files and their figures into a new folder one question at a time. The folder
// is built under a temporary name beside the target and appears complete or not at all.
class FolderWriter {
public:
    FolderWriter(const QString& folder, Format format) : target_(folder), format_(format) {
        if (target_.exists() && (!target_.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                            QDir::Hidden | QDir::System))) {
            throw BankError(folder, 0, "書き出し先が空のフォルダーではありません");
        }
        building_ = target_.absoluteFilePath() + ".writing-" + QString::number(QCoreApplication::applicationPid());
        QDir(building_).removeRecursively();
        if (!QDir().mkpath(building_)) {
            throw BankError(building_, 0, "フォルダーを作れません");
        }
    }
    ~FolderWriter() {
        if (!done_) {
            file_.reset();
            QDir(building_).removeRecursively();
        }
    }
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    void begin_subject(const QString& table_name) {
        const QDir out(building_);
        file_ = std::make_unique<QSaveFile>(format_ == Format::csv ? out.filePath(table_name + ".csv")
                                                                   : out.filePath(bank_file_stem(table_name) + ".txt"));
        if (!file_->open(QIODevice::WriteOnly)) {
            fail_file();
        }
        if (format_ == Format::csv) {
            write("\xEF\xBB\xBF" + csv_line(csv_columns()));
        } else {
            write(QString("科目: " + table_name + "\n").toUtf8());
        }
    }

    void add(const BankQuestion& q) {
        if (!q.figure.isEmpty()) {
            const QDir out(building_);
            out.mkpath("figures");
            const QString path = out.filePath("figures/" + q.figure_file);
            QSaveFile figure(path);
            if (!figure.open(QIODevice::WriteOnly) || figure.write(q.figure) != q.figure.size() || !figure.commit()) {
                throw BankError(path, 0, "書き込めません: " + figure.errorString());
            }
        }
        write(format_ == Format::csv ? csv_line(csv_row(q)) : bank_question(q).toUtf8());
    }

    void end_subject() {
        if (!file_->commit()) {
            fail_file();
        }
        file_.reset();
    }

    void finish() {
        if (target_.exists() && !QDir().rmdir(target_.absoluteFilePath())) {
            throw BankError(target_.filePath(), 0, "書き出し先のフォルダーを置き換えられません");
        }
        if (!QDir().rename(building_, target_.absoluteFilePath())) {
            throw BankError(target_.filePath(), 0, "書き出したフォルダーの名前を変えられません");
        }
        done_ = true;
    }

private:
    static QByteArray csv_line(const QStringList& cells) {
        QByteArray line = csv_document({cells});
        return line.mid(3);  // without the byte order mark, which only the file's start has
    }
    void write(const QByteArray& bytes) {
        if (file_->write(bytes) != bytes.size()) {
            fail_file();
        }
    }
    [[noreturn]] void fail_file() { throw BankError(file_->fileName(), 0, "書き込めません: " + file_->errorString()); }

    QFileInfo target_;
    Format format_;
    QString building_;
    std::unique_ptr<QSaveFile> file_;
    bool done_ = false;
};

// Reads the subject files of a folder one after another: `read_file` reads one (with progress
// within it) and returns its table name. Refuses a folder without files and a subject given twice.
void read_folder_files(const QString& folder, Format format, const Progress& progress,
                       const std::function<QString(const QString& path, const QDir& dir,
                                                   const std::function<void(qint64, qint64)>& within)>& read_file) {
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
    std::map<QString, QString> file_of;  // table name -> the file read for it
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const qint64 bytes = file_size(path);
        auto within = [&](qint64 done, qint64 all) { overall.within(bytes, done, all); };
        const QString table = read_file(path, dir, within);
        if (const auto [at, fresh] = file_of.emplace(table, path); !fresh) {
            throw BankError(path, 1, table + " は " + at->second + " にもあります");
        }
        overall.file_done(bytes);
    }
}

// Reads one subject file of either format, handing each question on.
QString read_subject_file(const QString& path, const QDir& dir, Format format, data::Figures figures,
                          const std::function<void(BankQuestion&&)>& each,
                          const std::function<void(qint64, qint64)>& progress, std::optional<TextCode>* code) {
    if (format == Format::csv) {
        return CsvSubjectReader(path, figures).read(each, progress, code);
    }
    // A file read before (its text code known) had every byte checked then.
    const bool bytes_checked = code && code->has_value();
    const QString table = data::read_bank_subject(path, dir.filePath("figures"), each, figures, progress, bytes_checked);
    if (code) {
        *code = TextCode{};
    }
    return table;
}

// Hands on the questions of every subject in the database in the order of 例題番号, one row at a
// time; `begin` is called before each subject with its count of questions.
void each_stored_question(data::Connection& connection,
                          const std::function<void(const QString& table, int count)>& begin,
                          const std::function<void(const QString& table, BankQuestion&& q)>& each) {
    for (const QString& table : data::subject_tables_on_form()) {
        const QString t = data::quoted(table);
        data::Statement count = connection.prepare("select count(*) from " + t);
        begin(table, count.step() ? count.column(0).toInt() : 0);
        QStringList columns;
        // A field a file from before it lacks (read without upgrading it) reads as empty.
        for (const QString& f : data::question_content_fields()) {
            columns << (data::has_column(connection, table, f) ? data::quoted(f) : QString("null"));
        }
        // A file from before identities, read without upgrading it, has none to give.
        const QString identity =
            data::has_column(connection, table, field::question_id) ? data::quoted(field::question_id) : "null";
        // The order renumbering gives: by 例題番号, equal ones as they stand (by 番号, then by row).
        data::Statement rows = connection.prepare("select " + identity + ", " + columns.join(", ") + " from " + t +
                                                  " order by " + data::quoted(field::example_number) + ", " +
                                                  data::quoted(field::number) + ", rowid");
        int number = 0;
        while (rows.step()) {
            BankQuestion q = data::question_content(rows, 1);
            q.number = ++number;
            q.identity = rows.column(0).toLongLong();
            if (!q.figure.isEmpty()) {
                const QString type = data::picture_extension(q.figure);
                q.figure_file = QString("%1_%2.%3")
                                    .arg(bank_file_stem(table))
                                    .arg(number, 5, 10, QChar('0'))
                                    .arg(type.isEmpty() ? QString("bin") : type);
            }
            each(table, std::move(q));
        }
    }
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
    std::vector<BankSubject> subjects;
    read_folder_files(folder, format, progress, [&](const QString& path, const QDir& dir, const auto& within) {
        BankSubject s;
        s.source_file = path;
        s.table_name = read_subject_file(
            path, dir, format, data::Figures::read, [&](BankQuestion&& q) { s.questions.push_back(std::move(q)); },
            within, nullptr);
        subjects.push_back(std::move(s));
        return subjects.back().table_name;
    });
    return subjects;
}

void ExampleNumbers::add(const QString& example_number) {
    bool number = false;
    const double value = example_number.trimmed().toDouble(&number);
    if (number && std::isfinite(value)) {
        numbers_.push_back(std::bit_cast<quint64>(value));
    } else {
        texts_.push_back(example_key(example_number));
    }
}

void ExampleNumbers::add(const ExampleNumbers& more) {
    numbers_.insert(numbers_.end(), more.numbers_.begin(), more.numbers_.end());
    texts_.insert(texts_.end(), more.texts_.begin(), more.texts_.end());
}

QStringList ExampleNumbers::repeated() const {
    QStringList found;
    auto numbers = numbers_;
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] == numbers[i - 1] && (i == 1 || numbers[i - 1] != numbers[i - 2])) {
            found << QString::number(std::bit_cast<double>(numbers[i]), 'g', QLocale::FloatingPointShortest);
        }
    }
    auto texts = texts_;
    std::sort(texts.begin(), texts.end());
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i] == texts[i - 1] && (i == 1 || texts[i - 1] != texts[i - 2])) {
            found << texts[i];
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

ImportSource ImportSource::check_folder(const QString& folder, Format format, const Progress& progress) {
    ImportSource source;
    struct File {
        QString path;
        std::optional<TextCode> code;
    };
    auto files = std::make_shared<std::vector<File>>();
    read_folder_files(folder, format, progress, [&](const QString& path, const QDir& dir, const auto& within) {
        Subject s;
        s.source_file = path;
        std::optional<TextCode> code;
        s.table_name = read_subject_file(
            path, dir, format, data::Figures::check,
            [&](BankQuestion&& q) {
                s.identities.push_back(q.identity);
                s.example_numbers.add(q.example_number);
                s.example_order.add(stored_as_numeric(q.example_number));
            },
            within, &code);
        s.identities.shrink_to_fit();
        s.example_order.shrink_to_fit();
        files->push_back({path, code});
        source.subjects_.push_back(std::move(s));
        return source.subjects_.back().table_name;
    });
    source.replay_ = [folder, format, files](size_t i, const Each& each) {
        File& file = (*files)[i];
        read_subject_file(
            file.path, QDir(folder), format, data::Figures::read, [&](BankQuestion&& q) { each(q); }, {}, &file.code);
    };
    return source;
}

ImportSource ImportSource::of(const std::vector<BankSubject>& subjects) {
    ImportSource source;
    for (const BankSubject& b : subjects) {
        Subject s;
        s.table_name = b.table_name;
        s.source_file = b.source_file;
        for (const BankQuestion& q : b.questions) {
            s.identities.push_back(q.identity);
            s.example_numbers.add(q.example_number);
            s.example_order.add(stored_as_numeric(q.example_number));
        }
        source.subjects_.push_back(std::move(s));
    }
    source.replay_ = [&subjects](size_t i, const Each& each) {
        for (const BankQuestion& q : subjects[i].questions) {
            each(q);
        }
    };
    return source;
}

void ImportSource::replay(size_t i, const Each& each) const {
    const Subject& s = subjects_[i];
    size_t at = 0;
    replay_(i, [&](const BankQuestion& q) {
        if (at >= s.identities.size() || s.identities[at] != q.identity) {
            throw BankError(s.source_file, 0, "読み込んでいる間にファイルが変わりました");
        }
        ++at;
        each(q);
    });
    if (at != s.identities.size()) {
        throw BankError(s.source_file, 0, "読み込んでいる間にファイルが変わりました");
    }
}

std::vector<BankSubject> read_database(data::Connection& connection, const Progress& progress) {
    std::vector<BankSubject> subjects;
    qint64 done = 0;
    each_stored_question(
        connection,
        [&](const QString& table, int) {
            if (progress && !subjects.empty()) {
                progress(++done, qint64(data::subject_tables_on_form().size()));
            }
            subjects.push_back(BankSubject{table, {}, {}});
        },
        [&](const QString&, BankQuestion&& q) { subjects.back().questions.push_back(std::move(q)); });
    if (progress) {
        progress(++done, qint64(data::subject_tables_on_form().size()));
    }
    return subjects;
}

void write_folder(const std::vector<BankSubject>& subjects, const QString& folder, Format format,
                  const Progress& progress) {
    FolderWriter writer(folder, format);
    qint64 total = 0;
    for (const BankSubject& s : subjects) {
        total += qint64(s.questions.size()) + 1;
    }
    qint64 done = 0;
    for (const BankSubject& s : subjects) {
        writer.begin_subject(s.table_name);
        for (const BankQuestion& q : s.questions) {
            writer.add(q);
            if (progress && ++done % 200 == 0) {
                progress(done, total);
            }
        }
        writer.end_subject();
        if (progress) {
            progress(++done, total);
        }
    }
    writer.finish();
}

std::vector<ExportedSubject> export_database(data::Connection& connection, const QString& folder, Format format,
                                             const Progress& progress) {
    qint64 total = 0;
    for (const QString& table : data::subject_tables_on_form()) {
        data::Statement count = connection.prepare("select count(*) from " + data::quoted(table));
        total += (count.step() ? count.column(0).toLongLong() : 0) + 1;
    }
    FolderWriter writer(folder, format);
    std::vector<ExportedSubject> written;
    qint64 done = 0;
    auto end_subject = [&] {
        if (!written.empty()) {
            writer.end_subject();
            if (progress) {
                progress(++done, total);
            }
        }
    };
    each_stored_question(
        connection,
        [&](const QString& table, int) {
            end_subject();
            writer.begin_subject(table);
            written.push_back({table, 0});
        },
        [&](const QString&, BankQuestion&& q) {
            writer.add(q);
            ++written.back().questions;
            if (progress && ++done % 200 == 0) {
                progress(done, total);
            }
        });
    end_subject();
    writer.finish();
    return written;
}

namespace {

// A subject's present questions by identity (rows without one under a key below 0: the row id
// negated), and how many study record rows each identity has; sorted by key, little room a row.
struct PresentSubject {
    std::vector<std::pair<qint64, qint64>> rows;         // key -> rowid
    std::vector<std::pair<qint64, qint64>> record_rows;  // 問題ID -> rows of the study record

    PresentSubject(data::Connection& connection, const QString& table_name) {
        data::Statement present = connection.prepare("select rowid, " + data::quoted(field::question_id) +
                                                     " from " + data::quoted(table_name));
        while (present.step()) {
            const qint64 rowid = present.column(0).toLongLong();
            const QVariant id = present.column(1);
            rows.emplace_back(id.isNull() ? -rowid : id.toLongLong(), rowid);
        }
        std::sort(rows.begin(), rows.end());
        data::Statement record = connection.prepare(
            "select " + data::quoted(field::question_id) + ", count(*) from " +
            data::quoted(data::table::study_record) + " where " + data::quoted(field::subject) +
            " = ? group by " + data::quoted(field::question_id));
        record.bind(1, table_name);
        while (record.step()) {
            record_rows.emplace_back(record.column(0).toLongLong(), record.column(1).toLongLong());
        }
        std::sort(record_rows.begin(), record_rows.end());
    }

    static const std::pair<qint64, qint64>* find(const std::vector<std::pair<qint64, qint64>>& in, qint64 key) {
        const auto it = std::lower_bound(in.begin(), in.end(), std::pair{key, std::numeric_limits<qint64>::min()});
        return it != in.end() && it->first == key ? &*it : nullptr;
    }
    bool holds(qint64 identity) const { return identity > 0 && find(rows, identity); }
    qint64 rowid_of(qint64 identity) const { return find(rows, identity)->second; }
};

struct SubjectPlan {
    SubjectCount count;
    std::vector<qint64> removed;  // row ids of the questions that go
};

SubjectPlan plan_subject(data::Connection& connection, const PresentSubject& present,
                         const ImportSource::Subject& s, ImportMode mode) {
    SubjectPlan plan;
    SubjectCount& c = plan.count;
    c.table_name = s.table_name;
    c.imported = int(s.identities.size());
    std::vector<qint64> kept;
    for (const qint64 id : s.identities) {
        if (present.holds(id)) {
            kept.push_back(id);
        }
    }
    std::sort(kept.begin(), kept.end());
    if (const auto twice = std::adjacent_find(kept.begin(), kept.end()); twice != kept.end()) {
        throw data::DataError("問題ID " + std::to_string(*twice) + " appears twice in " + s.table_name.toStdString());
    }
    const auto is_kept = [&](qint64 key) { return std::binary_search(kept.begin(), kept.end(), key); };
    c.updated = int(kept.size());
    c.added = c.imported - c.updated;
    if (mode == ImportMode::replace) {
        for (const auto& [key, rowid] : present.rows) {
            if (!is_kept(key)) {
                plan.removed.push_back(rowid);
                const auto* rows = PresentSubject::find(present.record_rows, key);
                c.record_rows_lost += rows ? rows->second : 0;
            }
        }
    }
    c.removed = int(plan.removed.size());
    c.total = int(present.rows.size()) - c.removed + c.added;
    // 例題番号 that more questions than one will share: allowed, but most often a question read in
    // twice, so the user hears of it before anything is written. In replace mode every present
    // question is either kept or removed, so only the file's own count.
    ExampleNumbers uses = s.example_numbers;
    if (mode == ImportMode::append) {
        data::Statement stays = connection.prepare("select rowid, " + data::quoted(field::question_id) + ", " +
                                                   data::quoted(field::example_number) + " from " +
                                                   data::quoted(s.table_name));
        while (stays.step()) {
            const QVariant id = stays.column(1);
            if (!is_kept(id.isNull() ? -stays.column(0).toLongLong() : id.toLongLong())) {
                uses.add(data::stored_text(stays.column(2)));
            }
        }
    }
    c.shared_example_numbers = uses.repeated();
    return plan;
}

// The subject's rows that an import leaves in place, each with its 番号 and row id, and with the
// file's row that updates it or, for a row the file does not hold, its 例題番号.
std::vector<ImportNumbering::Present> remaining_rows(data::Connection& connection, const PresentSubject& present,
                                                     const ImportSource::Subject& s, ImportMode mode) {
    std::vector<std::pair<qint64, qint64>> file_row_of;  // rowid -> row of the file
    for (size_t i = 0; i < s.identities.size(); ++i) {
        if (present.holds(s.identities[i])) {
            file_row_of.emplace_back(present.rowid_of(s.identities[i]), qint64(i));
        }
    }
    std::sort(file_row_of.begin(), file_row_of.end());
    std::vector<ImportNumbering::Present> rows;
    data::Statement read = connection.prepare("select rowid, " + data::quoted(field::number) + ", " +
                                              data::quoted(field::example_number) + " from " +
                                              data::quoted(s.table_name));
    while (read.step()) {
        ImportNumbering::Present p;
        p.rowid = read.column(0).toLongLong();
        const auto* kept = PresentSubject::find(file_row_of, p.rowid);
        if (kept) {
            p.file_row = kept->second;
        } else if (mode == ImportMode::replace) {
            continue;  // removed
        } else {
            p.example_number = read.column(2);
        }
        p.number = read.column(1);
        rows.push_back(std::move(p));
    }
    return rows;
}

void check_subject_table(const QString& name) {
    if (!data::is_subject_table(name)) {
        throw data::DataError("not a subject table: " + name.toStdString());
    }
}

}  // namespace

std::vector<SubjectCount> plan_import(data::Connection& connection, const ImportSource& source, ImportMode mode) {
    std::vector<SubjectCount> counts;
    for (const ImportSource::Subject& s : source.subjects()) {
        check_subject_table(s.table_name);
        counts.push_back(plan_subject(connection, PresentSubject(connection, s.table_name), s, mode).count);
    }
    return counts;
}

std::vector<SubjectCount> plan_import(data::Connection& connection, const std::vector<BankSubject>& subjects,
                                      ImportMode mode) {
    return plan_import(connection, ImportSource::of(subjects), mode);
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

std::vector<SubjectCount> import_subjects(data::Connection& connection, const ImportSource& source,
                                          ImportMode mode, const Progress& progress) {
    qint64 total = 0;
    for (const ImportSource::Subject& s : source.subjects()) {
        total += 2 * qint64(s.identities.size());  // each question is written, then the subject finished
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
    for (size_t i = 0; i < source.subjects().size(); ++i) {
        const ImportSource::Subject& s = source.subjects()[i];
        check_subject_table(s.table_name);
        const QString table = data::quoted(s.table_name);
        const QString id = data::quoted(field::question_id);
        const PresentSubject present(connection, s.table_name);
        const SubjectPlan plan = plan_subject(connection, present, s, mode);
        // A known question keeps its marks and its identity; what the file says about it changes,
        // and its 番号 with the numbering below.
        QStringList assignments;
        for (const QString& f : data::question_content_fields()) {
            assignments << data::quoted(f) + " = ?";
        }
        assignments << data::quoted(field::number) + " = ?";
        data::Statement update =
            connection.prepare("update " + table + " set " + assignments.join(", ") + " where rowid = ?");
        // New questions count as coming after every present one, so that questions sharing a
        // 例題番号 keep the present ones first and the file's order after them.
        data::Statement last = connection.prepare("select coalesce(max(cast(" + data::quoted(field::number) +
                                                  " as integer)), 0) from " + table);
        const qint64 base = last.step() ? last.column(0).toLongLong() : 0;
        // Every row gets its final 番号 as it is written (1..N in the order of 例題番号), so no row
        // is written twice: the numbering is worked out from the file's 例題番号 and the rows
        // that remain before anything is written.
        const ImportNumbering numbering(s.example_order, base, remaining_rows(connection, present, s, mode));
        // A new question takes one more than any identity the subject has used, in its table or in
        // the study record, as the identity trigger would give it; given here in the insert, the
        // trigger does not fire for each row.
        data::Statement used = connection.prepare(
            "select max(coalesce((select max(" + id + ") from " + table + "), 0), coalesce((select max(" + id +
            ") from " + data::quoted(data::table::study_record) + " where " + data::quoted(field::subject) +
            " = ?), 0))");
        used.bind(1, s.table_name);
        qint64 next_identity = (used.step() ? used.column(0).toLongLong() : 0) + 1;
        data::QuestionInserter inserter(connection, s.table_name, true);
        size_t row = 0;
        source.replay(i, [&](const BankQuestion& q) {
            const qint64 number = numbering.of_file_row(row++);
            if (present.holds(q.identity)) {
                update.reset();
                const int number_at = data::bind_question_content(update, 1, q);
                update.bind(number_at, number).bind(number_at + 1, present.rowid_of(q.identity)).run();
            } else {
                inserter.insert(q, number, next_identity++);
            }
            step(1);
        });
        // Removed only now, after the new questions took their identities: a removed question's
        // identity is never given again. Its study record rows stay behind, unreachable, as after
        // a deletion in the editor; the next identity counts them so no identity is reused.
        data::Statement remove = connection.prepare("delete from " + table + " where rowid = ?");
        for (const qint64 rowid : plan.removed) {
            remove.reset();
            remove.bind(1, rowid).run();
        }
        // Present rows the file does not hold move to their place among the new ones.
        data::Statement renumber =
            connection.prepare("update " + table + " set " + data::quoted(field::number) + " = ? where rowid = ?");
        for (const auto& [rowid, number] : numbering.present_changes()) {
            renumber.reset();
            renumber.bind(1, number).bind(2, rowid).run();
        }
        step(qint64(s.identities.size()));
        counts.push_back(plan.count);
    }
    transaction.commit();
    return counts;
}

std::vector<SubjectCount> import_subjects(data::Connection& connection, const std::vector<BankSubject>& subjects,
                                          ImportMode mode, const Progress& progress) {
    return import_subjects(connection, ImportSource::of(subjects), mode, progress);
}

}  // namespace exchange
