#include "core/exam/paper_deal.h"

#include <algorithm>

#include "core/common/answer_key.h"
#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/question_reading.h"
#include "core/data/recordset.h"
#include "core/data/schema.h"
#include "core/data/value_order.h"

namespace exam {

PaperBank read_paper_bank(data::Connection& connection, const QString& subject) {
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject of this program: " + subject.toStdString());
    }
    struct Entry {
        qint64 rowid;
        QVariant number;
        bool dealable;
    };
    // Only the columns the deal needs, which the subject's list index holds: neither the pictures
    // nor the texts are read.
    data::Statement rows = connection.prepare("select rowid, " + data::quoted(data::field::number) + ", " +
                                              data::quoted(data::field::correct) + ", coalesce(length(" +
                                              data::quoted(data::field::choice(5)) + "), 0) > 0 from " +
                                              data::quoted(subject));
    std::vector<Entry> entries;
    while (rows.step()) {
        const int choices = rows.column(3).toLongLong() != 0 ? 5 : 4;
        entries.push_back({rows.column(0).toLongLong(), rows.column(1),
                           practice::answer_key(rows.column(2), choices) != 0});
    }
    // The cursor's own order: by number in the order the database orders its values, equal
    // numbers in the order of their rows (the cursor sorts the table's rowid order stably). The
    // index hands the rows over by number already, so only runs of equal numbers are put in row
    // order; should the rows come in any other order, they are sorted whole.
    const auto by_rowid = [](const Entry& a, const Entry& b) { return a.rowid < b.rowid; };
    bool by_number = true;
    for (size_t i = 1; i < entries.size() && by_number; ++i) {
        by_number = data::compare_stored(entries[i - 1].number, entries[i].number) <= 0;
    }
    if (by_number) {
        for (auto run = entries.begin(); run != entries.end();) {
            auto end = std::find_if(run + 1, entries.end(), [&](const Entry& e) {
                return data::compare_stored(run->number, e.number) != 0;
            });
            std::sort(run, end, by_rowid);
            run = end;
        }
    } else {
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int c = data::compare_stored(a.number, b.number);
            return c != 0 ? c < 0 : by_rowid(a, b);
        });
    }
    PaperBank bank;
    bank.subject_size = int(entries.size());
    for (const Entry& e : entries) {
        if (e.dealable) {
            bank.dealable.push_back(e.rowid);
        }
    }
    return bank;
}

DealtPaper deal_paper(data::Connection& connection, const QString& subject, const PaperBank& bank, int wanted,
                      practice::RandomSource& random) {
    if (!data::is_subject_table(subject)) {
        throw data::DataError("not a subject of this program: " + subject.toStdString());
    }
    // Every question is drawn first, then read, then the rows of each are shuffled.
    const std::vector<int> drawn = draw_positions(int(bank.dealable.size()), wanted, random);
    data::Statement read = connection.prepare("select rowid, * from " + data::quoted(subject) + " where rowid = ?");
    QStringList fields;
    for (int i = 1; i < read.column_count(); ++i) {
        fields << read.column_name(i);
    }
    std::vector<data::Recordset::Row> rows;
    rows.reserve(drawn.size());
    for (const int d : drawn) {
        read.reset();
        read.bind(1, bank.dealable[size_t(d)]);
        if (!read.step()) {
            throw data::DataError("a dealt question is no longer in " + subject.toStdString());
        }
        data::Recordset::Row row{read.column(0).toLongLong(), {}};
        row.values.reserve(fields.size());
        for (int i = 1; i <= int(fields.size()); ++i) {
            row.values.push_back(read.column(i));
        }
        rows.push_back(std::move(row));
    }
    DealtPaper paper;
    paper.rows = std::make_unique<data::Recordset>(connection, subject, fields, std::move(rows));
    for (int i = 0; i < paper.rows->record_count(); ++i) {
        PaperQuestion q;
        static_cast<practice::DealtQuestion&>(q) = data::read_question(*paper.rows, i);
        paper.questions.push_back(std::move(q));
    }
    for (PaperQuestion& q : paper.questions) {
        practice::shuffle_rows(q, random);
    }
    paper.rows->move_first();
    return paper;
}

}  // namespace exam
