#include "core/data/recordset.h"

#include <QHash>

#include <algorithm>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/value_order.h"

namespace data {

namespace {

QString assignments_of(const QStringList& fields) {
    QStringList assignments;
    for (const QString& f : fields) {
        assignments << quoted(f) + " = ?";
    }
    return assignments.join(", ");
}

QString columns_of(const QStringList& fields) {
    QStringList columns;
    for (const QString& f : fields) {
        columns << quoted(f);
    }
    return columns.join(", ");
}

}  // namespace

Recordset::Recordset(Connection& connection, QString table_name, QStringList fields, std::vector<Row> rows)
    : connection_(&connection),
      table_(std::move(table_name)),
      fields_(std::move(fields)),
      rows_(std::move(rows)),
      dirty_(fields_.size(), false) {}

int Recordset::index_of(const QString& field) const {
    const int i = int(fields_.indexOf(field));
    if (i < 0) {
        throw DataError("no field " + field.toStdString() + " in " + table_.toStdString());
    }
    return i;
}

void Recordset::require_record(const char* action) const {
    if (!adding_ && (bof() || eof())) {
        throw DataError(std::string(action) + ": no current record in " + table_.toStdString());
    }
}

const Recordset::Row& Recordset::current_row() const {
    require_record("read");
    return rows_[size_t(position_)];
}

void Recordset::sort(const QString& field) {
    flush_pending();
    const int column = index_of(field);
    const bool on_record = !bof() && !eof();
    const qint64 current = on_record ? rows_[size_t(position_)].rowid : 0;
    std::stable_sort(rows_.begin(), rows_.end(), [column](const Row& a, const Row& b) {
        return compare_stored(a.values[column], b.values[column]) < 0;
    });
    if (on_record) {
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [current](const Row& r) { return r.rowid == current; });
        position_ = int(it - rows_.begin());
    }
}

void Recordset::keep_only(const QString& field, const QSet<qint64>& values) {
    flush_pending();
    const int column = index_of(field);
    std::erase_if(rows_, [&](const Row& r) {
        bool numeric = false;
        const qint64 v = r.values[column].toLongLong(&numeric);
        return !numeric || !values.contains(v);
    });
    position_ = 0;
}

void Recordset::keep_in_order(const QString& field, const QList<qint64>& values) {
    flush_pending();
    const int column = index_of(field);
    QHash<qint64, size_t> row_of;
    for (size_t i = 0; i < rows_.size(); ++i) {
        bool numeric = false;
        const qint64 v = rows_[i].values[column].toLongLong(&numeric);
        if (numeric) {
            row_of.insert(v, i);
        }
    }
    std::vector<Row> kept;
    kept.reserve(size_t(values.size()));
    QSet<qint64> taken;
    for (qint64 v : values) {
        const auto found = row_of.constFind(v);
        if (found != row_of.cend() && !taken.contains(v)) {
            taken.insert(v);
            kept.push_back(std::move(rows_[found.value()]));
        }
    }
    rows_ = std::move(kept);
    position_ = 0;
}

void Recordset::move_first() {
    flush_pending();
    position_ = 0;
}

void Recordset::move_last() {
    flush_pending();
    position_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
}

void Recordset::move_next() {
    flush_pending();
    if (eof()) {
        throw DataError("move_next past the end of " + table_.toStdString());
    }
    ++position_;
}

void Recordset::move_previous() {
    flush_pending();
    if (bof()) {
        throw DataError("move_previous before the start of " + table_.toStdString());
    }
    --position_;
}

void Recordset::move_to(int position) {
    flush_pending();
    position_ = std::clamp(position, -1, int(rows_.size()));
}

bool Recordset::find(const QString& field, const QVariant& value) {
    flush_pending();
    const int column = index_of(field);
    for (int i = std::max(position_, 0); i < int(rows_.size()); ++i) {
        if (same_stored_value(rows_[size_t(i)].values[column], value)) {
            position_ = i;
            return true;
        }
    }
    position_ = int(rows_.size());
    return false;
}

QVariant Recordset::value(const QString& field) const {
    const int column = index_of(field);
    const QVariant v = dirty_[column] ? pending_[column] : adding_ ? QVariant() : current_row().values[column];
    return read_rule_ ? read_rule_(field, v) : v;
}

QVariant Recordset::value_at(int position, const QString& field) const {
    const int column = index_of(field);
    if (position < 0 || position >= int(rows_.size())) {
        throw DataError("read: no record at that position in " + table_.toStdString());
    }
    const QVariant& v = rows_[size_t(position)].values[column];
    return read_rule_ ? read_rule_(field, v) : v;
}

bool Recordset::flag(const QString& field) const { return stored_flag(value(field)); }

bool Recordset::flag_at(int position, const QString& field) const { return stored_flag(value_at(position, field)); }

QString Recordset::text(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

void Recordset::set_value(const QString& field, const QVariant& value) {
    const int column = index_of(field);
    require_record("write");
    if (pending_.size() != fields_.size()) {
        pending_ = QVector<QVariant>(fields_.size());
    }
    pending_[column] = value;
    dirty_[column] = true;
}

Recordset::Row Recordset::read_row(qint64 rowid) const {
    Statement select =
        connection_->prepare("select " + columns_of(fields_) + " from " + quoted(table_) + " where rowid = ?");
    select.bind(1, rowid);
    Row row{rowid, {}};
    if (!select.step()) {
        throw DataError("the record vanished from " + table_.toStdString());
    }
    for (int i = 0; i < int(fields_.size()); ++i) {
        row.values.push_back(select.column(i));
    }
    return row;
}

void Recordset::update() {
    if (!std::count(dirty_.begin(), dirty_.end(), true) && !adding_) {
        return;
    }
    QStringList names;
    QVector<QVariant> values;
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (dirty_[i]) {
            names << fields_[i];
            values << pending_[i];
        }
    }
    qint64 rowid = 0;
    if (adding_) {
        QStringList marks(names.size(), "?");
        const QString sql = names.isEmpty()
                                ? "insert into " + quoted(table_) + " default values"
                                : "insert into " + quoted(table_) + " (" + columns_of(names) + ") values (" +
                                      marks.join(", ") + ")";
        Statement insert = connection_->prepare(sql);
        for (int i = 0; i < int(values.size()); ++i) {
            insert.bind(i + 1, values[i]);
        }
        insert.run();
        rowid = connection_->last_insert_rowid();
    } else {
        rowid = current_row().rowid;
        Statement write = connection_->prepare("update " + quoted(table_) + " set " + assignments_of(names) +
                                               " where rowid = ?");
        int i = 0;
        for (; i < int(values.size()); ++i) {
            write.bind(i + 1, values[i]);
        }
        write.bind(i + 1, rowid);
        write.run();
    }
    Row stored = read_row(rowid);
    if (adding_) {
        rows_.push_back(std::move(stored));
        position_ = int(rows_.size()) - 1;
        adding_ = false;
    } else {
        rows_[size_t(position_)] = std::move(stored);
    }
    dirty_.fill(false);
    pending_.clear();
}

void Recordset::flush_pending() {
    // Leaving a record with unsaved assignments saves them first, as a bound form would.
    if (adding_ || std::count(dirty_.begin(), dirty_.end(), true)) {
        update();
    }
}

void Recordset::add_new() {
    flush_pending();
    adding_ = true;
    pending_ = QVector<QVariant>(fields_.size());
    dirty_.fill(false);
}

void Recordset::delete_current() {
    if (adding_) {
        adding_ = false;
        dirty_.fill(false);
        pending_.clear();
        return;
    }
    const Row& row = current_row();
    Statement erase = connection_->prepare("delete from " + quoted(table_) + " where rowid = ?");
    erase.bind(1, row.rowid);
    erase.run();
    rows_.erase(rows_.begin() + position_);
    dirty_.fill(false);
    pending_.clear();
}

Recordset::FieldWriter::FieldWriter(Recordset& recordset, const QStringList& fields)
    : rs_(recordset),
      update_(rs_.connection_->prepare("update " + quoted(rs_.table_) + " set " + assignments_of(fields) +
                                       " where rowid = ?")),
      read_back_(rs_.connection_->prepare("select " + columns_of(fields) + " from " + quoted(rs_.table_) +
                                          " where rowid = ?")) {
    for (const QString& f : fields) {
        columns_ << rs_.index_of(f);
    }
    rs_.flush_pending();
}

void Recordset::FieldWriter::write(int position, const QVector<QVariant>& values) {
    if (position < 0 || position >= rs_.record_count() || values.size() != columns_.size()) {
        throw DataError("write: no such record or values in " + rs_.table_.toStdString());
    }
    Row& row = rs_.rows_[size_t(position)];
    int i = 0;
    for (; i < int(values.size()); ++i) {
        update_.bind(i + 1, values[i]);
    }
    update_.bind(i + 1, row.rowid);
    update_.run();
    update_.reset();
    read_back_.bind(1, row.rowid);
    if (!read_back_.step()) {
        read_back_.reset();
        throw DataError("the record vanished from " + rs_.table_.toStdString());
    }
    for (int k = 0; k < int(columns_.size()); ++k) {
        row.values[columns_[k]] = read_back_.column(k);
    }
    read_back_.reset();
}

std::unique_ptr<Recordset> open_recordset(Connection& connection, const QString& table_name, RowFilter filter) {
    if (!is_known_table(table_name)) {
        throw DataError("not a table of this program: " + table_name.toStdString());
    }
    QString sql = "select rowid, * from " + quoted(table_name);
    if (filter == RowFilter::checked_only) {
        sql += " where " + quoted(field::check) + " <> 0";
    }
    Statement select = connection.prepare(sql);
    QStringList fields;
    for (int i = 1; i < select.column_count(); ++i) {
        fields << select.column_name(i);
    }
    std::vector<Recordset::Row> rows;
    while (select.step()) {
        Recordset::Row row{select.column(0).toLongLong(), {}};
        row.values.reserve(fields.size());
        for (int i = 1; i <= int(fields.size()); ++i) {
            row.values.push_back(select.column(i));
        }
        rows.push_back(std::move(row));
    }
    auto recordset = std::make_unique<Recordset>(connection, table_name, fields, std::move(rows));
    if (is_subject_table(table_name)) {
        recordset->sort(field::number);
        recordset->move_first();
    }
    return recordset;
}

}  // namespace data
