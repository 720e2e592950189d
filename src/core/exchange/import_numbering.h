#pragma once

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace exchange {

// What a text written into a column of NUMERIC affinity (例題番号) is stored as: a number when the
// text is one, the text itself otherwise.
QVariant stored_as_numeric(const QString& text);

// Stored values (例題番号 or 番号) in the database's order, in little room: a plain number as its
// 8 bytes; anything else (NULL, text, a blob, an integer a double cannot hold) kept as it is.
class OrderValues {
public:
    void add(const QVariant& stored);
    size_t size() const { return plain_.size(); }
    // <0, 0 or >0, as the database orders the two values.
    int compare(size_t i, const OrderValues& other, size_t j) const;
    QVariant value(size_t i) const;
    void shrink_to_fit();

private:
    const QVariant* other(size_t i) const;

    std::vector<double> plain_;                      // NaN where the value is kept in others_
    std::vector<std::pair<size_t, QVariant>> others_;  // by index
};

// The 番号 an import gives, worked out before anything is written: the numbering by 例題番号
// (equal ones by their 番号 before it, then by row) of the subject's rows as the import leaves
// them. The import's new questions would stand after every present row with the 番号 base + 1,
// base + 2, ... in file order; a question of the file that a present row takes keeps that row's
// 番号 and row id for the order, with the file's 例題番号.
class ImportNumbering {
public:
    struct Present {
        qint64 rowid = 0;
        QVariant number;
        QVariant example_number;  // read only for rows the file does not hold
        qint64 file_row = -1;     // the row of the file that updates it, or -1 when it stays as it is
    };

    // `file_examples` are the 例題番号 of the file's questions in file order, as stored;
    // `present` the subject's rows that remain (updated or untouched), in any order.
    ImportNumbering(const OrderValues& file_examples, qint64 base, const std::vector<Present>& present);

    // The final 番号 of the file's row `i`.
    qint64 of_file_row(size_t i) const { return file_numbers_[i]; }
    // Present rows the file does not hold whose 番号 changes: row id and new 番号.
    const std::vector<std::pair<qint64, qint64>>& present_changes() const { return present_changes_; }

private:
    std::vector<qint64> file_numbers_;
    std::vector<std::pair<qint64, qint64>> present_changes_;
};

}  // namespace exchange
