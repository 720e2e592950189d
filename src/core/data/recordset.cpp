/*
 * Keeps one table's rows in memory as a cursor. open_recordset reads every row's rowid and held
 * fields once, and the Recordset then answers moves, sorts, filters and searches from that vector.
 * Fields not held in rows are read by rowid in windows through large_values and kept in a bounded
 * cache, large_, whose age queue is large_order_. Assignments collect in pending_ and dirty_ until
 * update(); every move, sort, filter and search calls flush_pending first. update() and
 * FieldWriter write straight to the file and read the row back, so held and cached values match
 * what is stored.
 */
#include "core/data/recordset.h"

#include <QHash>

#include <algorithm>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"
#include "core/data/value_order.h"

namespace data {

namespace {

// Each field is quoted and followed by " = ?", joined by commas, so the placeholders are numbered
// in field order. For {a, b} they are parameters 1 and 2, and a rowid a caller appends becomes 3.
QString assignments_of(const QStringList& fields) {
    QStringList assignments;
    for (const QString& f : fields) {
        assignments << quoted(f) + " = ?";
    }
    return assignments.join(", ");
}

// Quoted names joined by commas in the given order, which is the order the columns come back from
// a select.
QString columns_of(const QStringList& fields) {
    QStringList columns;
    for (const QString& f : fields) {
        columns << quoted(f);
    }
    return columns.join(", ");
}

}  // namespace

namespace {

// Rows read ahead when a visited row's large fields are not kept, and how many rows' large fields
// are kept at most: a walk over every row reads a statement per window, and memory stays that of
// a few rows whatever the table's size.
constexpr int read_ahead = 16;
// 32 is twice a window, so a window of 16 just read never evicts itself, and the window before it
// can stay too.
constexpr size_t rows_kept = 2 * read_ahead;

}  // namespace

Recordset::Recordset(Connection& connection, QString table_name, QStringList fields, std::vector<Row> rows)
    : Recordset(connection, std::move(table_name), fields, QVector<bool>(fields.size(), true), std::move(rows)) {}

// Held fields get consecutive slots in Row::values; every other field, including any beyond the
// end of held, gets a place in large_fields_. For example, fields {a, b, c} with held {true,
// false, true} give slot_ {0, -1, 1}, large_slot_ {-1, 0, -1} and large_fields_ {b}.
Recordset::Recordset(Connection& connection, QString table_name, QStringList fields, QVector<bool> held,
                     std::vector<Row> rows)
    : connection_(&connection),
      table_(std::move(table_name)),
      fields_(std::move(fields)),
      slot_(fields_.size(), -1),
      large_slot_(fields_.size(), -1),
      rows_(std::move(rows)),
      dirty_(fields_.size(), false) {
    int held_count = 0;
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (i < held.size() && held[i]) {
            slot_[i] = held_count++;
        } else {
            large_slot_[i] = int(large_fields_.size());
            large_fields_ << fields_[i];
        }
    }
}

// A held field comes straight from the row. Any other field goes through the cache, which may
// query the file, and is copied out at once because a later read can evict it.
QVariant Recordset::stored(int position, int column) const {
    const int slot = slot_[column];
    if (slot >= 0) {
        return rows_[size_t(position)].values[slot];
    }
    return large_values(position)[large_slot_[column]];
}

// A cached row costs no query. Otherwise one select fetches the wanted row together with following
// rows not yet cached, so a forward walk costs one statement per read_ahead rows. The returned
// reference lasts only until the cache next changes.
const QVector<QVariant>& Recordset::large_values(int position) const {
    const qint64 wanted = rows_[size_t(position)].rowid;
    if (const auto kept = large_.constFind(wanted); kept != large_.cend()) {
        return kept.value();
    }
    QList<qint64> window;
    // Cached rows are skipped rather than counted, so a window can reach past them. The wanted row
    // is always first in the window, because it was not cached.
    for (int p = position; p < int(rows_.size()) && window.size() < read_ahead; ++p) {
        if (!large_.contains(rows_[size_t(p)].rowid)) {
            window << rows_[size_t(p)].rowid;
        }
    }
    Statement select = connection_->prepare("select rowid, " + columns_of(large_fields_) + " from " + quoted(table_) +
                                            " where rowid in (" + QStringList(window.size(), "?").join(", ") + ")");
    for (int i = 0; i < int(window.size()); ++i) {
        select.bind(i + 1, window[i]);
    }
    // Rows may come back in any order, so each one is cached under the rowid it carries, not under
    // its place in window.
    while (select.step()) {
        QVector<QVariant> values;
        values.reserve(large_fields_.size());
        for (int i = 1; i <= int(large_fields_.size()); ++i) {
            values.push_back(select.column(i));
        }
        keep_large(select.column(0).toLongLong(), std::move(values));
    }
    // This lookup misses only when the table no longer holds the wanted rowid.
    const auto read = large_.constFind(wanted);
    if (read == large_.cend()) {
        throw DataError("the record vanished from " + table_.toStdString());
    }
    return read.value();
}

// Callers forget a rowid before keeping it again, as store_row does. QHash::insert would replace
// the entry, but large_order_ would then list the rowid twice.
void Recordset::keep_large(qint64 rowid, QVector<QVariant> values) const {
    large_.insert(rowid, std::move(values));
    large_order_.push_back(rowid);
    // The oldest go first; a window just read is the newest, so the row it was read for stays.
    while (large_order_.size() > rows_kept) {
        large_.remove(large_order_.front());
        large_order_.pop_front();
    }
}

// Removes the rowid from both the hash and the age queue so the two stay in step; a rowid that is
// not cached is left alone.
void Recordset::forget_large(qint64 rowid) {
    if (large_.remove(rowid)) {
        large_order_.erase(std::find(large_order_.begin(), large_order_.end(), rowid));
    }
}

// A held column is copied from the rows. A field rows do not hold is read for the whole table in
// one pass, and only rowids still in this recordset are kept, so rows left out at open or by
// keep_only are skipped.
QHash<qint64, QVariant> Recordset::stored_column(int column) const {
    QHash<qint64, QVariant> values;
    values.reserve(qsizetype(rows_.size()));
    if (slot_[column] >= 0) {
        for (const Row& r : rows_) {
            values.insert(r.rowid, r.values[slot_[column]]);
        }
        return values;
    }
    QSet<qint64> present;
    for (const Row& r : rows_) {
        present.insert(r.rowid);
    }
    Statement select =
        connection_->prepare("select rowid, " + quoted(fields_[column]) + " from " + quoted(table_));
    while (select.step()) {
        const qint64 rowid = select.column(0).toLongLong();
        if (present.contains(rowid)) {
            values.insert(rowid, select.column(1));
        }
    }
    return values;
}

int Recordset::index_of(const QString& field) const {
    const int i = int(fields_.indexOf(field));
    if (i < 0) {
        throw DataError("no field " + field.toStdString() + " in " + table_.toStdString());
    }
    return i;
}

// A record being added counts as a current record even though it has no position yet.
void Recordset::require_record(const char* action) const {
    if (!adding_ && (bof() || eof())) {
        throw DataError(std::string(action) + ": no current record in " + table_.toStdString());
    }
}

const Recordset::Row& Recordset::current_row() const {
    require_record("read");
    return rows_[size_t(position_)];
}

// Pending assignments are saved first because they belong to the row at position_, and the rows
// are about to move. From bof or eof, the cursor keeps its position number.
void Recordset::sort(const QString& field) {
    flush_pending();
    const int column = index_of(field);
    const bool on_record = !bof() && !eof();
    const qint64 current = on_record ? rows_[size_t(position_)].rowid : 0;
    if (slot_[column] >= 0) {
        const int slot = slot_[column];
        // Whole numbers alone (question numbers, as a rule) sort by their keys: the same order,
        // without comparing stored values one by one. The old position breaks ties, so it stays stable.
        std::vector<std::pair<qint64, size_t>> keys;
        keys.reserve(rows_.size());
        // The loop stops at the first value not stored as a 64-bit integer, such as NULL, text or
        // a real, which leaves keys short and selects the general comparison. For example, {3, 1,
        // 3} at indexes 0, 1, 2 sorts to (1,1), (3,0), (3,2).
        for (size_t i = 0; i < rows_.size() && rows_[i].values[slot].typeId() == QMetaType::LongLong; ++i) {
            keys.emplace_back(rows_[i].values[slot].toLongLong(), i);
        }
        if (keys.size() == rows_.size()) {
            std::sort(keys.begin(), keys.end());
            std::vector<Row> sorted;
            sorted.reserve(rows_.size());
            for (const auto& key : keys) {
                sorted.push_back(std::move(rows_[key.second]));
            }
            rows_ = std::move(sorted);
        } else {
            std::stable_sort(rows_.begin(), rows_.end(), [slot](const Row& a, const Row& b) {
                return compare_stored(a.values[slot], b.values[slot]) < 0;
            });
        }
    } else {
        // A field rows do not hold is read once for the whole table rather than once per
        // comparison.
        const QHash<qint64, QVariant> by_rowid = stored_column(column);
        std::stable_sort(rows_.begin(), rows_.end(), [&by_rowid](const Row& a, const Row& b) {
            return compare_stored(by_rowid.value(a.rowid), by_rowid.value(b.rowid)) < 0;
        });
    }
    // Rows are only reordered, so the saved rowid is always found again.
    if (on_record) {
        const auto it = std::find_if(rows_.begin(), rows_.end(),
                                     [current](const Row& r) { return r.rowid == current; });
        position_ = int(it - rows_.begin());
    }
}

// Values that do not convert to a whole number, NULL among them, never match, so their rows are
// dropped. Position 0 is then the first kept record, or bof and eof at once when nothing is left.
void Recordset::keep_only(const QString& field, const QSet<qint64>& values) {
    flush_pending();
    const int column = index_of(field);
    const int slot = slot_[column];
    const QHash<qint64, QVariant> by_rowid = slot >= 0 ? QHash<qint64, QVariant>() : stored_column(column);
    std::erase_if(rows_, [&](const Row& r) {
        bool numeric = false;
        const qint64 v = (slot >= 0 ? r.values[slot] : by_rowid.value(r.rowid)).toLongLong(&numeric);
        return !numeric || !values.contains(v);
    });
    position_ = 0;
}

void Recordset::keep_in_order(const QString& field, const QList<qint64>& values) {
    flush_pending();
    const int column = index_of(field);
    const int slot = slot_[column];
    const QHash<qint64, QVariant> by_rowid = slot >= 0 ? QHash<qint64, QVariant>() : stored_column(column);
    // Maps each value to its row. When several rows hold the same value, the last of them in the
    // current order wins, and the others are dropped.
    QHash<qint64, size_t> row_of;
    for (size_t i = 0; i < rows_.size(); ++i) {
        bool numeric = false;
        const qint64 v = (slot >= 0 ? rows_[i].values[slot] : by_rowid.value(rows_[i].rowid)).toLongLong(&numeric);
        if (numeric) {
            row_of.insert(v, i);
        }
    }
    std::vector<Row> kept;
    kept.reserve(size_t(values.size()));
    QSet<qint64> taken;
    // taken makes a repeated value count once: {7, 3, 7} keeps the row holding 7, then the row
    // holding 3.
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
    // An empty recordset gets position 0, which is still both bof and eof.
    position_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
}

void Recordset::move_next() {
    flush_pending();
    // From bof (position -1) this moves onto the first record; only eof throws.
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
    // The position is clamped to one before the first row and one past the last. With 10 rows,
    // move_to(25) gives 10 (eof) and move_to(-5) gives -1 (bof).
    position_ = std::clamp(position, -1, int(rows_.size()));
}

bool Recordset::find(const QString& field, const QVariant& value) {
    flush_pending();
    const int column = index_of(field);
    const int slot = slot_[column];
    const QHash<qint64, QVariant> by_rowid = slot >= 0 ? QHash<qint64, QVariant>() : stored_column(column);
    // From bof the search starts at the first record. Because the current record is included,
    // calling find again without moving returns the same row.
    for (int i = std::max(position_, 0); i < int(rows_.size()); ++i) {
        const Row& r = rows_[size_t(i)];
        if (same_stored_value(slot >= 0 ? r.values[slot] : by_rowid.value(r.rowid), value)) {
            position_ = i;
            return true;
        }
    }
    // A miss leaves the cursor at eof, even if it started on a record.
    position_ = int(rows_.size());
    return false;
}

QVariant Recordset::value(const QString& field) const {
    const int column = index_of(field);
    // An assigned field, or any field of a record being added, can be read without a current
    // record. It returns the assignment, or a null QVariant for an unassigned field of a new
    // record, and the read rule sees that value too.
    if (!dirty_[column] && !adding_) {
        require_record("read");
    }
    const QVariant v = dirty_[column] ? pending_[column] : adding_ ? QVariant() : stored(position_, column);
    return read_rule_ ? read_rule_(field, v) : v;
}

// Reads only what is stored, ignoring pending assignments even on the current record, and never
// moves the cursor.
QVariant Recordset::value_at(int position, const QString& field) const {
    const int column = index_of(field);
    if (position < 0 || position >= int(rows_.size())) {
        throw DataError("read: no record at that position in " + table_.toStdString());
    }
    const QVariant v = stored(position, column);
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
    // update() empties pending_, so the first assignment after it sizes pending_ again to one
    // entry per field.
    if (pending_.size() != fields_.size()) {
        pending_ = QVector<QVariant>(fields_.size());
    }
    pending_[column] = value;
    dirty_[column] = true;
}

// The select lists fields_ in order, so column i is field i.
QVector<QVariant> Recordset::read_row(qint64 rowid) const {
    Statement select =
        connection_->prepare("select " + columns_of(fields_) + " from " + quoted(table_) + " where rowid = ?");
    select.bind(1, rowid);
    if (!select.step()) {
        throw DataError("the record vanished from " + table_.toStdString());
    }
    QVector<QVariant> values;
    values.reserve(fields_.size());
    for (int i = 0; i < int(fields_.size()); ++i) {
        values.push_back(select.column(i));
    }
    return values;
}

// Refills the held values in field order. The row's large values are forgotten and then kept
// again, so they become the newest and the rowid appears only once in the age queue.
void Recordset::store_row(Row& row, const QVector<QVariant>& all) {
    row.values.clear();
    QVector<QVariant> large(large_fields_.size());
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (slot_[i] >= 0) {
            row.values.push_back(all[i]);
        } else {
            large[large_slot_[i]] = all[i];
        }
    }
    if (!large_fields_.isEmpty()) {
        forget_large(row.rowid);
        keep_large(row.rowid, std::move(large));
    }
}

void Recordset::update() {
    // An existing record with nothing assigned runs no statement. A new record with nothing
    // assigned is still inserted, using the table's default values.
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
        // The rowid is bound after the assigned values: for names {a, b}, the values are
        // parameters 1 and 2 and the rowid is 3.
        Statement write = connection_->prepare("update " + quoted(table_) + " set " + assignments_of(names) +
                                               " where rowid = ?");
        int i = 0;
        for (; i < int(values.size()); ++i) {
            write.bind(i + 1, values[i]);
        }
        write.bind(i + 1, rowid);
        write.run();
    }
    // Reading the row back picks up column defaults and any conversion the file applied, so the
    // cursor holds what is stored rather than what was assigned.
    const QVector<QVariant> all = read_row(rowid);
    if (adding_) {
        // A new record goes at the end whatever the sort order, and the cursor stands on it.
        rows_.push_back(Row{rowid, {}});
        position_ = int(rows_.size()) - 1;
        adding_ = false;
    }
    store_row(rows_[size_t(position_)], all);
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

// While adding, the new record is dropped without touching the file. Otherwise pending assignments
// on the current record are discarded, not saved. After the erase position_ is unchanged, so it
// names the following record or eof.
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
    forget_large(row.rowid);
    rows_.erase(rows_.begin() + position_);
    dirty_.fill(false);
    pending_.clear();
}

// Both statements are prepared once and reused for each write. index_of throws for an unknown
// field, and writes_large_ notes whether any written field is not held in rows.
Recordset::FieldWriter::FieldWriter(Recordset& recordset, const QStringList& fields)
    : rs_(recordset),
      update_(rs_.connection_->prepare("update " + quoted(rs_.table_) + " set " + assignments_of(fields) +
                                       " where rowid = ?")),
      read_back_(rs_.connection_->prepare("select " + columns_of(fields) + " from " + quoted(rs_.table_) +
                                          " where rowid = ?")) {
    for (const QString& f : fields) {
        columns_ << rs_.index_of(f);
        writes_large_ = writes_large_ || rs_.slot_[columns_.back()] < 0;
    }
    // Pending assignments reach the file now, before this writer's updates.
    rs_.flush_pending();
}

void Recordset::FieldWriter::write(int position, const QVector<QVariant>& values) {
    // Rejects a position outside the rows and a value count that differs from the field count.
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
    // Each statement is reset after use so it can be bound again for the next row. read_back_ is
    // also reset before throwing, so a later write can still use it.
    update_.reset();
    read_back_.bind(1, row.rowid);
    if (!read_back_.step()) {
        read_back_.reset();
        throw DataError("the record vanished from " + rs_.table_.toStdString());
    }
    // Held fields take the values as read back, not as passed in; large fields are left to the
    // cache.
    for (int k = 0; k < int(columns_.size()); ++k) {
        if (rs_.slot_[columns_[k]] >= 0) {
            row.values[rs_.slot_[columns_[k]]] = read_back_.column(k);
        }
    }
    read_back_.reset();
    if (writes_large_) {
        // Read again from the file when next asked for.
        rs_.forget_large(row.rowid);
    }
}

std::unique_ptr<Recordset> open_recordset(Connection& connection, const QString& table_name, RowFilter filter,
                                          RowReading reading) {
    // The name is checked against is_known_table before any SQL is built from it.
    if (!is_known_table(table_name)) {
        throw DataError("not a table of this program: " + table_name.toStdString());
    }
    // The fields as the file orders them; only the small ones are read for every row now.
    QStringList fields;
    {
        // Preparing select * is enough to learn the column names. This statement is never stepped,
        // and the block ends it before the real select.
        const Statement shape = connection.prepare("select * from " + quoted(table_name));
        for (int i = 0; i < shape.column_count(); ++i) {
            fields << shape.column_name(i);
        }
    }
    QVector<bool> held(fields.size(), true);
    QStringList read_now;
    for (int i = 0; i < int(fields.size()); ++i) {
        // With whole_at_open every field is held; otherwise only the fields is_large_field does
        // not name.
        held[i] = reading == RowReading::whole_at_open || !is_large_field(table_name, fields[i]);
        if (held[i]) {
            read_now << fields[i];
        }
    }
    QString sql = "select rowid" + (read_now.isEmpty() ? QString() : ", " + columns_of(read_now)) + " from " +
                  quoted(table_name);
    // Rows whose check is NULL are also left out, since NULL <> 0 is not true in SQL.
    if (filter == RowFilter::checked_only) {
        sql += " where " + quoted(field::check) + " <> 0";
    }
    Statement select = connection.prepare(sql);
    std::vector<Recordset::Row> rows;
    while (select.step()) {
        Recordset::Row row{select.column(0).toLongLong(), {}};
        row.values.reserve(read_now.size());
        for (int i = 1; i <= int(read_now.size()); ++i) {
            row.values.push_back(select.column(i));
        }
        rows.push_back(std::move(row));
    }
    // The short columns may come from an index, in its order: the cursor's order starts from the
    // rows' own, so that equal numbers stay in the order of their rows.
    const auto by_rowid = [](const Recordset::Row& a, const Recordset::Row& b) { return a.rowid < b.rowid; };
    if (!std::is_sorted(rows.begin(), rows.end(), by_rowid)) {
        std::sort(rows.begin(), rows.end(), by_rowid);
    }
    auto recordset = std::make_unique<Recordset>(connection, table_name, fields, held, std::move(rows));
    if (is_subject_table(table_name)) {
        // The sort is stable, so rows with equal numbers keep the rowid order set above.
        recordset->sort(field::number);
        recordset->move_first();
        // The first rows' texts are read now, so that a table that cannot be read is known before
        // anything else changes, as when every row was read at open.
        if (reading == RowReading::when_visited && recordset->record_count() > 0) {
            recordset->value_at(0, field::question);
        }
    }
    return recordset;
}

}  // namespace data
