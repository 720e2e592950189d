/*
 * Folds question text for search and finds folded queries in a compact per-subject index.
 * fold_into splits text into clusters of one character plus the marks that join it, folds each
 * cluster with NFKC and case folding, and drops spaces, brackets and control characters,
 * optionally recording which source units each folded character came from. fold_query folds a
 * query the same way, and snippet_of maps a folded hit back onto its source text.
 * QuestionIndex::build folds every part of every question of each subject into one string, ranks
 * its characters by frequency and stores the ranks as UTF-8-style bytes; find encodes a query with
 * the same ranks and scans those bytes. Hits name the subject index, question id, part and folded
 * offset, and stored_part reads the unfolded text of a part back from the database.
 */
#include "core/search/question_search.h"

#include <QChar>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/data/connection.h"
#include "core/data/schema.h"
#include "core/data/statement.h"

namespace search {

namespace {

bool joins_previous(char16_t c) {
    // The half-width voiced and semi-voiced marks, and combining marks, belong to the character
    // before them: NFKC makes ｶﾞ one ガ, and が from か + U+3099.
    if (c == 0xFF9E || c == 0xFF9F) {
        return true;
    }
    // Any combining-mark category counts, so a run of several marks after one base character stays
    // in the same cluster.
    const QChar::Category category = QChar(c).category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Every folded text leaves these out, so a query matches across spaces, line breaks and square
// brackets in the stored text.
bool dropped(QChar c) { return c.isSpace() || c == u'[' || c == u']' || c.unicode() < 0x20; }

// Characters NFKC and case folding leave as they are, and that nothing after them can compose
// with on their own: the bulk of a Japanese text, passed through without building a string.
bool kept_as_is(char16_t c) {
    // Hiragana, katakana, the main CJK ideograph block, 、, 。 and ー.
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF) ||
           c == 0x3001 || c == 0x3002 || c == 0x30FC;
}

// Folds source[begin, end) as one cluster and appends what it becomes.
void fold_cluster(const QString& source, int begin, int end, QString& out, QVector<int>* starts, QVector<int>* ends) {
    // Each folded character records the whole cluster's source range, so when NFKC expands one
    // character into several, every one of them maps back to the same source units.
    auto put = [&](QChar c) {
        out.append(c);
        if (starts) {
            starts->append(begin);
            ends->append(end);
        }
    };
    // A lone ASCII character needs only lowercasing, and a lone kept character needs nothing,
    // which avoids building a string to normalize.
    if (end - begin == 1) {
        const QChar c = source[begin];
        if (c.unicode() < 0x80) {
            if (!dropped(c)) {
                put(c.toLower());
            }
            return;
        }
        if (kept_as_is(c.unicode())) {
            put(c);
            return;
        }
    }
    // Normalizing the whole cluster at once is what lets a base character compose with its marks;
    // dropping comes after folding because NFKC turns fullwidth brackets and the ideographic space
    // into ones that are then dropped.
    const QString folded = source.mid(begin, end - begin).normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar c : folded) {
        if (!dropped(c)) {
            put(c);
        }
    }
}

void fold_into(const QString& source, QString& out, QVector<int>* starts, QVector<int>* ends) {
    const int n = int(source.size());
    int i = 0;
    while (i < n) {
        // A cluster is one character or one surrogate pair, followed by every unit that
        // joins_previous accepts.
        int end = i + 1;
        if (source[i].isHighSurrogate() && end < n && source[end].isLowSurrogate()) {
            ++end;
        }
        while (end < n && joins_previous(source[end].unicode())) {
            ++end;
        }
        if (end - i == 1 && kept_as_is(source[i].unicode())) {
            out.append(source[i]);  // the common case, without the call
            if (starts) {
                starts->append(i);
                ends->append(end);
            }
        } else {
            fold_cluster(source, i, end, out, starts, ends);
        }
        i = end;
    }
}

// The UTF-8 form of a character's number (never zero: the zero byte ends a part).
void put_number(quint32 n, QByteArray& out) {
    // These are standard UTF-8 byte patterns, so a lead byte never looks like a continuation byte
    // (10xxxxxx). Ranks stay below 0x10000; for example, rank 200 is written as 0xC3 0x88.
    if (n < 0x80) {
        out.append(char(n));
    } else if (n < 0x800) {
        out.append(char(0xC0 | (n >> 6)));
        out.append(char(0x80 | (n & 0x3F)));
    } else if (n < 0x10000) {
        out.append(char(0xE0 | (n >> 12)));
        out.append(char(0x80 | ((n >> 6) & 0x3F)));
        out.append(char(0x80 | (n & 0x3F)));
    } else {
        out.append(char(0xF0 | (n >> 18)));
        out.append(char(0x80 | ((n >> 12) & 0x3F)));
        out.append(char(0x80 | ((n >> 6) & 0x3F)));
        out.append(char(0x80 | (n & 0x3F)));
    }
}

// Maps a part index to its column: the question text, the explanation column, or, for the choice
// parts, choice k with the part index used as k.
QString part_field(int part) {
    return part == question_text ? data::field::question
                                 : (part == explanation ? explanation_field : data::field::choice(part));
}

}  // namespace

// source_start[i] and source_end[i] give the source units (end exclusive) that folded character i
// came from.
FoldedText fold(const QString& source) {
    FoldedText folded;
    folded.text.reserve(source.size());
    folded.source_start.reserve(source.size());
    folded.source_end.reserve(source.size());
    fold_into(source, folded.text, &folded.source_start, &folded.source_end);
    return folded;
}

QString fold_query(const QString& query) {
    QString out;
    fold_into(query, out, nullptr, nullptr);
    return out;
}

// `around` counts UTF-16 units of context on each side of the hit, taken from the source rather
// than the folded text.
Snippet snippet_of(const QString& source, int folded_start, int folded_length, int around) {
    const FoldedText folded = fold(source);
    int from = 0;
    int to = 0;
    // A hit outside the folded text, or of zero length, gives a snippet from the start of the
    // source with no hit marked.
    const bool found = folded_start >= 0 && folded_length > 0 && folded_start + folded_length <= folded.text.size();
    if (found) {
        from = folded.source_start[folded_start];
        to = folded.source_end[folded_start + folded_length - 1];
    }
    const int n = int(source.size());
    int begin = std::max(0, from - around);
    int end = std::min(n, to + around);
    // Widening never splits a surrogate pair: begin moves back onto a high surrogate and end moves
    // forward past a low one.
    if (begin > 0 && source[begin].isLowSurrogate()) {
        --begin;
    }
    if (end < n && end > 0 && source[end - 1].isHighSurrogate()) {
        ++end;
    }
    Snippet shown;
    if (begin > 0) {
        shown.text = QStringLiteral("…");
    }
    // Hit positions are recorded in the shown text, after any leading ellipsis, as the loop
    // reaches from and to. With around 10 and a hit on source units 50 to 52 (to is 53), the
    // snippet covers units 40 to 62.
    for (int i = begin; i < end; ++i) {
        if (i == from) {
            shown.hit_start = int(shown.text.size());
        }
        if (i == to) {
            shown.hit_length = int(shown.text.size()) - shown.hit_start;
        }
        const QChar c = source[i];
        if (c == u'[' || c == u']') {
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            // Each line break, with CR LF counted once, becomes a single space so the snippet
            // shows as one line; brackets are left out, as folding leaves them out.
            if (!(c == u'\n' && i > begin && source[i - 1] == u'\r')) {
                shown.text += u' ';
            }
            continue;
        }
        shown.text += c;
    }
    // When the hit runs to the snippet's end, the loop never reaches `to`, so its length is set
    // here.
    if (to == end && found) {
        shown.hit_length = int(shown.text.size()) - shown.hit_start;
    }
    if (end < n) {
        shown.text += QStringLiteral("…");
    }
    if (!found) {
        shown.hit_start = 0;
        shown.hit_length = 0;
    }
    return shown;
}

// Looks for explanation_field among the table's columns, so a subject whose table lacks it is
// indexed and searched without that part.
bool has_explanation(data::Connection& connection, const QString& subject) {
    if (!data::is_subject_table(subject)) {
        return false;
    }
    // The name has passed is_subject_table and is quoted; column 1 of each table_info row is a
    // column name.
    data::Statement columns = connection.prepare("pragma table_info(" + data::quoted(subject) + ")");
    while (columns.step()) {
        if (columns.column(1).toString() == explanation_field) {
            return true;
        }
    }
    return false;
}

QuestionIndex QuestionIndex::build(data::Connection& connection, bool explanations) {
    using data::quoted;
    QuestionIndex index;
    const auto& tables = data::subject_tables_on_form();
    for (size_t s = 0; s < tables.size(); ++s) {
        Subject& subject = index.subjects_[s];
        // `explanations` lets the caller leave explanations out of the whole index even where the
        // column exists.
        const bool with_explanation = explanations && has_explanation(connection, tables[s]);
        QString columns = quoted(data::field::question_id) + ", " + quoted(data::field::question);
        for (int k = 1; k <= 5; ++k) {
            columns += ", " + quoted(data::field::choice(k));
        }
        if (with_explanation) {
            columns += ", " + quoted(explanation_field);
        }
        data::Statement rows = connection.prepare("select " + columns + " from " + quoted(tables[s]) + " order by " +
                                                  quoted(data::field::number));
        // Folded first, all parts of the subject in one string with U+0000 between parts, while
        // the characters are counted; then numbered by count and written as bytes.
        QString folded;
        // counts is indexed by UTF-16 unit, so a supplementary character is counted as its two
        // surrogates, and each surrogate gets its own rank.
        std::vector<qint64> counts(0x10000, 0);
        std::vector<quint32> folded_starts;
        while (rows.step()) {
            subject.ids.push_back(rows.column(0).toLongLong());
            folded_starts.push_back(quint32(folded.size()));
            for (int part = 0; part < part_count; ++part) {
                const int column = part + 1;
                // A part with no column still gets its separator below, so every question has the
                // same number of zero bytes and a part index can be found by counting them.
                if (part != explanation || with_explanation) {
                    const qsizetype before = folded.size();
                    fold_into(rows.column(column).toString(), folded, nullptr, nullptr);
                    for (qsizetype i = before; i < folded.size(); ++i) {
                        ++counts[folded[i].unicode()];
                    }
                }
                folded.append(QChar(0));
            }
        }
        // The separator gets no rank: it is written as a zero byte and must not become one of the
        // numbered characters.
        counts[0] = 0;
        std::vector<char16_t> by_count;
        for (int c = 1; c < 0x10000; ++c) {
            if (counts[c] > 0) {
                by_count.push_back(char16_t(c));
            }
        }
        // Sorting by falling count gives the commonest characters the smallest numbers. Ranks 1 to
        // 127 take one byte, 128 to 2047 take two and the rest take three, and stable_sort keeps
        // ties in code order.
        std::stable_sort(by_count.begin(), by_count.end(),
                         [&](char16_t a, char16_t b) { return counts[a] > counts[b]; });
        std::vector<quint32> number(0x10000, 0);
        for (size_t r = 0; r < by_count.size(); ++r) {
            // numbers keeps the ranks for find, which must encode a query with exactly this
            // subject's table.
            number[by_count[r]] = quint32(r + 1);
            subject.numbers.insert(by_count[r], quint32(r + 1));
        }
        subject.folded.reserve(folded.size() + folded.size() / 4);
        size_t question = 0;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            // starts[q] becomes the byte offset where question q begins, with the same q as in
            // ids.
            while (question < folded_starts.size() && folded_starts[question] == quint32(i)) {
                subject.starts.push_back(quint32(subject.folded.size()));
                ++question;
            }
            const char16_t c = folded[i].unicode();
            if (c == 0) {
                subject.folded.append('\0');
            } else {
                put_number(number[c], subject.folded);
            }
        }
        subject.folded.squeeze();
        subject.starts.shrink_to_fit();
        subject.ids.shrink_to_fit();
    }
#if defined(__GLIBC__)
    // The folded subjects just freed were large; the allocator keeps such memory for reuse unless
    // told to give it back, and the index alone is what the window should hold.
    malloc_trim(0);
#endif
    return index;
}

// Hits come subject by subject, and within a subject in the questions' number order, as build
// selected them.
std::vector<Hit> QuestionIndex::find(const QString& query) const {
    std::vector<Hit> hits;
    const QString folded = fold_query(query);
    if (folded.isEmpty()) {
        return hits;
    }
    for (size_t s = 0; s < subjects_.size(); ++s) {
        const Subject& subject = subjects_[s];
        QByteArray needle;
        bool known = true;
        for (QChar c : folded) {
            const auto at = subject.numbers.constFind(c.unicode());
            // A query character this subject never contains cannot match there, so the subject is
            // skipped without a scan.
            if (at == subject.numbers.constEnd()) {
                known = false;
                break;
            }
            put_number(*at, needle);
        }
        if (!known) {
            continue;
        }
        const char* data = subject.folded.constData();
        const size_t size = size_t(subject.folded.size());
        size_t from = 0;
        while (from < size) {
            // The needle has no zero byte, so a match never spans two parts, and under the UTF-8
            // pattern it starts on a character's first byte.
            const void* found = memmem(data + from, size - from, needle.constData(), size_t(needle.size()));
            if (!found) {
                break;
            }
            const size_t at = size_t(static_cast<const char*>(found) - data);
            // upper_bound finds the first question starting after the match; the question before
            // it holds the match.
            const size_t q = size_t(std::upper_bound(subject.starts.begin(), subject.starts.end(), quint32(at)) -
                                    subject.starts.begin()) - 1;
            size_t part_start = subject.starts[q];
            int part = 0;
            // Counting the zero bytes between the question's start and the match gives the part,
            // in the order of the selected columns, and leaves part_start at that part's first
            // byte.
            for (const char* z; (z = static_cast<const char*>(memchr(data + part_start, 0, at - part_start)));) {
                part_start = size_t(z - data) + 1;
                ++part;
            }
            int start = 0;
            // Counting the bytes that are not continuation bytes turns a byte offset into a folded
            // character offset within the part, which is what snippet_of takes.
            for (size_t i = part_start; i < at; ++i) {
                start += (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80;
            }
            hits.push_back(Hit{int(s), subject.ids[q], part, start, int(folded.size())});
            // The scan resumes at the next question's start, so each question yields at most one
            // hit per subject.
            from = q + 1 < subject.starts.size() ? size_t(subject.starts[q + 1]) : size;
        }
    }
    return hits;
}

int QuestionIndex::question_count() const {
    int n = 0;
    for (const Subject& subject : subjects_) {
        n += int(subject.ids.size());
    }
    return n;
}

// An estimate of the index's memory: the capacities of the byte string and the vectors, plus each
// hash entry's key and value and 8 bytes of overhead.
qint64 QuestionIndex::bytes_held() const {
    qint64 bytes = 0;
    for (const Subject& subject : subjects_) {
        bytes += subject.folded.capacity() + qint64(subject.starts.capacity() * sizeof(quint32)) +
                 qint64(subject.ids.capacity() * sizeof(qint64)) +
                 subject.numbers.capacity() * qint64(sizeof(char16_t) + sizeof(quint32) + 8);
    }
    return bytes;
}

// Returns the part's stored text as it stands, unfolded, or empty text when the subject, the part
// or the explanation column does not exist, or when no row has `question_id`.
QString stored_part(data::Connection& connection, const QString& subject, qint64 question_id, int part) {
    if (!data::is_subject_table(subject) || part < 0 || part >= part_count ||
        (part == explanation && !has_explanation(connection, subject))) {
        return {};
    }
    data::Statement row = connection.prepare("select " + data::quoted(part_field(part)) + " from " +
                                             data::quoted(subject) + " where " +
                                             data::quoted(data::field::question_id) + " = ?");
    row.bind(1, question_id);
    return row.step() ? row.column(0).toString() : QString();
}

}  // namespace search
