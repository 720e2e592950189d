#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <deque>
#include <memory>
#include <vector>

#include "core/data/statement.h"

namespace data {

class Connection;

// A static cursor over one table. Every row is found when it is opened, so the record count is
// exact at once; sorting and searching happen in memory, and every update goes straight to the
// file.
//
// A row holds either every field (fully fetched) or only the small ones: then its large fields
// (a question's texts and figure) are read from the file when one of them is asked for, a few
// rows ahead at a time, and only the last few rows read are kept. Either way it answers alike.
// The connection must stay open as long as the cursor is used.
//
// Position: on a record, before the first (bof) or after the last (eof). An empty recordset is
// at bof and eof at once. Reading or writing a field away from a record is a DataError.
class Recordset {
public:
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };

    // Rows holding every field, in the order of `fields`.
    Recordset(Connection& connection, QString table_name, QStringList fields, std::vector<Row> rows);
    // Rows holding only the fields marked in `held`, in the order of `fields`; the others are
    // read by rowid when asked for.
    Recordset(Connection& connection, QString table_name, QStringList fields, QVector<bool> held,
              std::vector<Row> rows);

    const QString& table_name() const { return table_; }
    const QStringList& fields() const { return fields_; }
    int record_count() const { return int(rows_.size()); }

    // Stable sort by a field in the order the database orders that column's values. The cursor
    // stays on the record it stood on.
    void sort(const QString& field);

    void move_first();
    void move_last();
    void move_next();
    void move_previous();
    bool eof() const { return rows_.empty() || position_ >= int(rows_.size()); }
    bool bof() const { return rows_.empty() || position_ < 0; }
    // 0-based position in the current order, for returning to a record later.
    int position() const { return position_; }
    void move_to(int position);

    // Leaves out of the set every record whose `field` holds none of `values` (the file is not
    // touched) and stands on the first record that is left.
    void keep_only(const QString& field, const QSet<qint64>& values);
    // Keeps the records whose `field` holds one of `values`, in the order of `values`, and
    // stands on the first. A value no record holds is passed over.
    void keep_in_order(const QString& field, const QList<qint64>& values);

    // Searches forward from the current record (inclusive); stops at eof when nothing matches.
    bool find(const QString& field, const QVariant& value);

    QVariant value(const QString& field) const;
    // A stored value of the record at `position` (0-based, in the current order), whatever the
    // cursor stands on.
    QVariant value_at(int position, const QString& field) const;
    // Yes/No fields: any non-zero number is True; NULL and 0 are False.
    bool flag(const QString& field) const;
    bool flag_at(int position, const QString& field) const;
    // NULL reads as empty text.
    QString text(const QString& field) const;
    bool has_field(const QString& field) const { return fields_.contains(field); }
    // How many rows' large fields are kept read now: a few at most, however many rows were read.
    int large_rows_kept() const { return int(large_.size()); }

    // Every value read passes through `rule` (field name, value as stored or assigned), which may
    // give back another: how a cursor keeps what it hands out within what its readers can use
    // without writing to the file.
    using ReadRule = std::function<QVariant(const QString& field, const QVariant& value)>;
    void set_read_rule(ReadRule rule) { read_rule_ = std::move(rule); }

    // Assignments collect on the current record (or the new one after add_new) until update().
    void set_value(const QString& field, const QVariant& value);
    // Writes the pending assignments to the file at once and reads the row back, so the
    // recordset shows exactly what was stored.
    void update();
    // Starts a new record; update() inserts it and leaves the cursor on it.
    void add_new();
    // Deletes the current record from the file; the cursor then stands on the record that
    // followed it (or at eof).
    void delete_current();

    // Writes the same fields of many records through one prepared statement: the way to change
    // a set of rows without the cost of a statement per row. Pending assignments are saved when
    // it is made. Every write goes to the file at once, and the written fields are read back so
    // that the recordset keeps showing exactly what is stored. The cursor does not move.
    class FieldWriter {
    public:
        FieldWriter(Recordset& recordset, const QStringList& fields);
        // `values` in the order of the fields given above.
        void write(int position, const QVector<QVariant>& values);

    private:
        Recordset& rs_;
        QVector<int> columns_;
        bool writes_large_ = false;
        Statement update_;
        Statement read_back_;
    };

private:
    int index_of(const QString& field) const;
    const Row& current_row() const;
    void require_record(const char* action) const;
    void flush_pending();
    // Every field of the row as the file holds it now.
    QVector<QVariant> read_row(qint64 rowid) const;
    // Keeps what the file holds for the row: its small fields in the row, the others as the
    // row's entry among the rows last read.
    void store_row(Row& row, const QVector<QVariant>& all);
    // The stored value of a field, at a position in the current order.
    QVariant stored(int position, int column) const;
    // A field's stored value for every row (by rowid): reads the file for a field rows do not hold.
    QHash<qint64, QVariant> stored_column(int column) const;
    // The large fields of the row at `position`, read with the next few rows when not kept.
    const QVector<QVariant>& large_values(int position) const;
    // Keeps a row's large fields as the newest, letting the oldest go past the limit.
    void keep_large(qint64 rowid, QVector<QVariant> values) const;
    void forget_large(qint64 rowid);

    Connection* connection_;
    QString table_;
    QStringList fields_;
    // Per field: its place in Row::values, or -1 when rows do not hold it.
    QVector<int> slot_;
    // The fields rows do not hold, and per field its place among them (-1 when held).
    QStringList large_fields_;
    QVector<int> large_slot_;
    std::vector<Row> rows_;
    // The large fields of the rows read last, oldest first.
    mutable QHash<qint64, QVector<QVariant>> large_;
    mutable std::deque<qint64> large_order_;
    int position_ = 0;
    bool adding_ = false;
    QVector<QVariant> pending_;
    QVector<bool> dirty_;
    ReadRule read_rule_;
};

enum class RowFilter { all, checked_only };
// Whether a subject's large fields are read when a row is visited or with every row at open.
enum class RowReading { when_visited, whole_at_open };

// The one way a query is opened: every row of one of the program's tables (optionally only the
// rows marked wrong). Subject tables come sorted by question number, on their first record.
std::unique_ptr<Recordset> open_recordset(Connection& connection, const QString& table_name,
                                          RowFilter filter = RowFilter::all,
                                          RowReading reading = RowReading::when_visited);

}  // namespace data
