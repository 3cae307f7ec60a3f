#pragma once
// The rows of an open record database as the cursor reads them, held in memory: every row's
// rowid in file order and, once loaded, each short field's value and the deleted flag of every
// row (memo fields are read from the file). Built from those when first asked for: per integer
// field an index of its values with their rows, and per field its values read as numbers with
// the largest of them. Every add, write, flag and purge made to the file is made here too, and
// to the index and the numbers already built rather than building them again, which keeps the
// rowids, the values, the flags, the indexes and the numbers in step with each other and with
// the file.
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

class RecordRows
{
public:
    struct NumberColumn
    {
        std::vector<double> values;
        std::optional<double> largest;
    };
    // Every row's value and row, ascending: one block, searched by halves, renumbered in place.
    using Index = std::vector<std::pair<int, size_t>>;

    // numberOf reads a text as a number, as the file's engine reads it.
    explicit RecordRows(std::function<double(const QString &)> numberOf) : numberOf_(std::move(numberOf)) {}

    // The rowids alone: the values are not held until Adopt.
    void SetRowids(std::vector<qint64> rowids);
    // Every row with the values of its short fields, one column per field in field order
    // (texts for text fields, integers for integer fields, empty for the others); types are
    // the fields' FieldType values.
    void Adopt(std::vector<int> types, std::vector<qint64> rowids, std::vector<std::vector<QString>> texts,
               std::vector<std::vector<int>> integers, std::vector<char> deleted);
    bool HoldsValues() const { return holdsValues_; }

    size_t size() const { return rowids_.size(); }
    qint64 rowid(size_t row) const { return rowids_[row]; }
    const std::vector<qint64> &rowids() const { return rowids_; }
    // Only while the values are held.
    int Integer(size_t field, size_t row) const { return integers_[field][row]; }
    const QString &Text(size_t field, size_t row) const { return texts_[field][row]; }
    bool Flagged(size_t row) const { return deleted_[row] != 0; }
    // The first row at or after from whose integer field holds the value.
    std::optional<size_t> FirstWith(size_t field, int value, size_t from);
    NumberColumn &Numbers(size_t field);

    // The changes, each as the file stores it (stored: the value as the field keeps it).
    void Write(size_t field, size_t row, const QVariant &stored);
    void Append(qint64 rowid, const std::vector<QVariant> &stored);
    void Flag(size_t row);
    // Drops the flagged rows, as the purge drops them from the file.
    void Purge();

private:
    void DropValues();
    Index &IndexOf(size_t field);
    double NumberAt(size_t field, size_t row) const;

    std::function<double(const QString &)> numberOf_;
    std::vector<qint64> rowids_;
    bool holdsValues_ = false;
    std::vector<int> types_;
    std::vector<std::vector<QString>> texts_;
    std::vector<std::vector<int>> integers_;
    std::vector<char> deleted_;
    std::vector<std::optional<Index>> indexes_;
    std::vector<std::optional<NumberColumn>> numbers_;
};

} // namespace platform
