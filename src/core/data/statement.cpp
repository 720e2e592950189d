/*
 * Wraps one prepared SQLite statement and turns SQLite failures into DataError, carrying the
 * message and the extended code. The constructor compiles the SQL, bind fills parameters from
 * QVariants, each step moves to the next row, and column reads the current row back as a QVariant.
 * reset allows the statement to be bound and run again. A moved-from object has a null statement,
 * and finalizing null does nothing.
 */
#include "core/data/statement.h"

#include "core/data/data_error.h"
#include "core/data/sqlite_api.h"

namespace data {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed, so the text needs no terminator; only the first SQL statement is
    // compiled, and any text after it is ignored.
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
        fail("prepare");
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

void Statement::fail(const char* what) const {
    // The error comes from the connection's latest call, so this must follow the failing call
    // directly.
    throw DataError(std::string(what) + ": " + sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
}

// Parameter indexes start at 1. An invalid or null value binds NULL, and a Bool is stored as the
// integer 0 or 1.
Statement& Statement::bind(int i, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, i);
    } else {
        switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt_, i, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt_, i, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, i, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, i, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Any type not listed here, such as a QString, is bound as its UTF-8 string form.
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt_, i, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
    }
    if (rc != SQLITE_OK) {
        fail("bind");
    }
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // fail always throws, so any code other than ROW or DONE ends the call.
    fail("step");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // After reset, the parameters are cleared to NULL, so a reused statement must be bound again.
    sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

QString Statement::column_name(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

QVariant Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            // Every integer comes back as qint64, whatever width it was written with.
            return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            // The byte count is read after the text pointer, as SQLite requires, and keeps any
            // embedded NUL.
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i)));
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            return QVariant(QByteArray(blob, sqlite3_column_bytes(stmt_, i)));
        }
        default:
            // A NULL value gives an invalid QVariant.
            return QVariant();
    }
}

}  // namespace data
