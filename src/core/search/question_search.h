#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <vector>

namespace data {
class Connection;
}  // namespace data

namespace search {

// Finding a question by a phrase. A text and the query are both folded before they are compared,
// so that what a Japanese reader does not see as a difference makes none: full-width and
// half-width letters, digits and katakana (NFKC), upper and lower case, blanks of every kind
// (spaces, the full-width space, line breaks) and the underline mark-up's brackets "[" and "]".
// The blank markers' parentheses stay: "(ア)" is shown as written, so it is searched as written.

// A folded text, and for each of its characters the run of the source it came from.
struct FoldedText {
    QString text;
    QVector<int> source_start;  // per folded character
    QVector<int> source_end;    // one past the last source character it came from
};

FoldedText fold(const QString& source);
QString fold_query(const QString& query);

// Where a question holds a phrase: 0 the question text, 1..5 a choice, 6 the explanation.
enum Part { question_text = 0, explanation = 6 };
constexpr int part_count = 7;

struct Hit {
    int subject = 0;         // index into data::subject_tables_on_form()
    qint64 question_id = 0;
    int part = 0;
    int start = 0;           // in the folded part, in characters
    int length = 0;          // in folded characters
};

// The text around a hit, as shown in a result list: the mark-up's brackets taken out, line
// breaks shown as spaces, "…" where the part goes on; the hit is [hit_start, hit_start + hit_length).
struct Snippet {
    QString text;
    int hit_start = 0;
    int hit_length = 0;
};

// `source` is the stored part a hit was found in; `around` characters of it are kept either side.
Snippet snippet_of(const QString& source, int folded_start, int folded_length, int around = 24);

// The column of a subject table that holds a question's explanation, when the file has one.
inline const QString explanation_field = QStringLiteral("解説");
bool has_explanation(data::Connection& connection, const QString& subject);

// Every question of the five subjects, folded, in a compact form made to be searched as the
// trainee types: each subject's folded characters are numbered by how often they occur and kept
// as a byte string in the UTF-8 form of those numbers (the common characters take one byte), the
// parts of a question each ended by a zero byte. Nothing of the source is kept: a hit is mapped
// back to its source by folding the stored part again (Snippet).
class QuestionIndex {
public:
    // Reads the five subjects in number order. `explanations` false leaves the explanation out
    // even where the column exists.
    static QuestionIndex build(data::Connection& connection, bool explanations = true);

    // The first hit in each question that holds the folded query, subject by subject in the
    // form's order, in number order within a subject. An empty query, one that folds to nothing
    // and one with a character the bank never holds all find nothing.
    std::vector<Hit> find(const QString& query) const;

    int question_count() const;
    // Bytes held, for the benchmark's account.
    qint64 bytes_held() const;

private:
    struct Subject {
        QByteArray folded;                // the parts, each ended by a zero byte
        std::vector<quint32> starts;      // where each question's first part starts
        std::vector<qint64> ids;          // the question's identity, same order
                QHash<char16_t, quint32> numbers; // folded character → its number (1 the most frequent)
    };
    std::array<Subject, 5> subjects_;
};

// The stored text of one part of a question (empty when it has none).
QString stored_part(data::Connection& connection, const QString& subject, qint64 question_id, int part);

}  // namespace search
