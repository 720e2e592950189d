#pragma once

// What a database maintenance must keep: every question with all its fields. Shared by the
// maintenance tests and the crash test; header-only so that the support library stays as it is.

#include <QCryptographicHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <map>

#include "core/data/connection.h"
#include "core/data/data_error.h"
#include "core/data/schema.h"

namespace testing_support {

// A stored value with its kind, so that 3, 3.0, '3' and NULL stay apart.
inline QString stored_text(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return "null";
    }
    switch (v.typeId()) {
        case QMetaType::LongLong:
            return "int:" + QString::number(v.toLongLong());
        case QMetaType::Double:
            return "real:" + QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QByteArray:
            return "blob:" + QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex();
        default:
            return "text:" + v.toString();
    }
}

struct TableSnapshot {
    QStringList rows;                // every field but 番号, one line a question, sorted
    QMap<QString, QString> numbers;  // 問題 → its 番号 as stored_text
    QStringList by_example;          // 問題 in the order renumbering follows
};
using Snapshot = std::map<QString, TableSnapshot>;

inline TableSnapshot snapshot_table(data::Connection& c, const QString& table_name) {
    using namespace data;
    TableSnapshot s;
    Statement all = c.prepare("select * from " + quoted(table_name));
    while (all.step()) {
        QStringList fields;
        QString question;
        QString number;
        for (int i = 0; i < all.column_count(); ++i) {
            const QString name = all.column_name(i);
            if (name == field::number) {
                number = stored_text(all.column(i));
            } else {
                fields << name + "=" + stored_text(all.column(i));
            }
            if (name == field::question) {
                question = all.column(i).toString();
            }
        }
        s.rows << fields.join('|');
        s.numbers.insert(question, number);
    }
    s.rows.sort();
    // Ties in 例題番号 keep the order the table was shown in (by 番号), then the order of insertion.
    Statement order =
        c.prepare("select " + quoted(field::question) + " from " + quoted(table_name) + " order by " +
                  quoted(field::example_number) + ", " + quoted(field::number) + ", rowid");
    while (order.step()) {
        s.by_example << order.column(0).toString();
    }
    return s;
}

inline Snapshot snapshot(data::Connection& c) {
    Snapshot s;
    for (const QString& t : data::subject_tables_on_form()) {
        s[t] = snapshot_table(c, t);
    }
    return s;
}

// The numbers renumbering must give: 1..N along by_example.
inline QMap<QString, QString> renumbered(const TableSnapshot& before) {
    QMap<QString, QString> numbers;
    for (int i = 0; i < before.by_example.size(); ++i) {
        numbers.insert(before.by_example[i], stored_text(qint64(i + 1)));
    }
    return numbers;
}

// Empty when the file opens with the password and passes integrity_check; the reason otherwise.
inline QString database_problem(const QString& path, const QString& password) {
    try {
        auto c = data::Connection::open(path, password);
        data::Statement check = c->prepare("pragma integrity_check");
        if (!check.step()) {
            return "integrity_check answered nothing";
        }
        const QString answer = check.column(0).toString();
        return answer == "ok" ? QString() : answer;
    } catch (const data::DataError& e) {
        return QString::fromStdString(e.what());
    }
}

}  // namespace testing_support
