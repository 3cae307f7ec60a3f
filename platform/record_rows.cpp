/*
 * Holds the records as parallel columns in which a row is its position. SetRowids leaves only the
 * rowids; Adopt fills in the values, and until then Write, Flag and Purge do nothing and Append
 * notes just the rowid. IndexOf and Numbers build their derived data on first request, and later
 * changes patch what is already built. The callers in recorddb.cpp change the file first and call
 * in here once the statement has succeeded.
 */
#include "platform/record_rows.h"

#include "platform/recorddb.h"

#include <algorithm>
#include <utility>

namespace platform {

void RecordRows::SetRowids(std::vector<qint64> rowids)
{
    DropValues();
    rowids_ = std::move(rowids);
}

void RecordRows::Adopt(std::vector<int> types, std::vector<qint64> rowids, std::vector<std::vector<QString>> texts,
                       std::vector<std::vector<int>> integers, std::vector<char> deleted)
{
    const size_t n = types.size();
    types_ = std::move(types);
    rowids_ = std::move(rowids);
    texts_ = std::move(texts);
    integers_ = std::move(integers);
    deleted_ = std::move(deleted);
    indexes_.assign(n, std::nullopt);
    numbers_.assign(n, std::nullopt);
    holdsValues_ = true;
}

void RecordRows::DropValues()
{
    holdsValues_ = false;
    types_.clear();
    texts_.clear();
    integers_.clear();
    deleted_.clear();
    indexes_.clear();
    numbers_.clear();
}

RecordRows::Index &RecordRows::IndexOf(size_t field)
{
    if (!indexes_[field]) {
        // Pairs sort by value, then by row: the column 5, 3, 5 gives (3,1), (5,0), (5,2).
        auto &index = indexes_[field].emplace();
        const std::vector<int> &values = integers_[field];
        index.reserve(values.size());
        for (size_t r = 0; r < values.size(); ++r)
            index.emplace_back(values[r], r);
        std::sort(index.begin(), index.end());
    }
    return *indexes_[field];
}

std::optional<size_t> RecordRows::FirstWith(size_t field, int value, size_t from)
{
    const Index &index = IndexOf(field);
    // Searching for value and row together skips earlier rows: in the column 5, 3, 5, value 5 from
    // row 1 lands on (5,2) and gives 2. Flagged rows are found too, until a purge.
    const auto at = std::lower_bound(index.begin(), index.end(), std::pair{value, from});
    if (at == index.end() || at->first != value)
        return std::nullopt;
    return at->second;
}

double RecordRows::NumberAt(size_t field, size_t row) const
{
    return types_[field] == FieldInteger ? double(integers_[field][row]) : numberOf_(texts_[field][row]);
}

RecordRows::NumberColumn &RecordRows::Numbers(size_t field)
{
    // largest stays unset here; LargestNumberInField works it out when needed and stores it
    // through the returned reference.
    if (!numbers_[field]) {
        auto &column = numbers_[field].emplace();
        column.values.reserve(rowids_.size());
        for (size_t r = 0; r < rowids_.size(); ++r)
            column.values.push_back(NumberAt(field, r));
    }
    return *numbers_[field];
}

void RecordRows::Write(size_t field, size_t row, const QVariant &stored)
{
    if (!holdsValues_ || types_[field] == FieldMemo)
        return;
    if (types_[field] == FieldInteger) {
        // The old value is needed to find the index entry, which is sorted by value and row.
        // Changing row 2 of 5, 3, 5 to 4 takes out (5,2) and puts (4,2) between (3,1) and (5,0).
        const int old = std::exchange(integers_[field][row], stored.toInt());
        if (auto &index = indexes_[field]) {
            index->erase(std::lower_bound(index->begin(), index->end(), std::pair{old, row}));
            const std::pair entry{integers_[field][row], row};
            index->insert(std::lower_bound(index->begin(), index->end(), entry), entry);
        }
    } else {
        // Read back as the file gives it (text that is not valid UTF-16 comes back mended).
        texts_[field][row] = QString::fromUtf8(stored.toString().toUtf8());
    }
    if (auto &column = numbers_[field]) {
        const double v = NumberAt(field, row);
        const double old = column->values[row];
        column->values[row] = v;
        // The largest stays known if the new number reaches it or the old one was below it. With 7
        // and 9, writing 8 over the 7 keeps 9; writing 8 over the 9 clears it, to be looked for
        // again.
        if (column->largest && (v >= *column->largest || old < *column->largest))
            column->largest = std::max(*column->largest, v);
        else
            column->largest.reset();
    }
}

void RecordRows::Append(qint64 rowid, const std::vector<QVariant> &stored)
{
    rowids_.push_back(rowid);
    if (!holdsValues_)
        return;
    const size_t row = deleted_.size();
    deleted_.push_back(0);
    // stored needs a value for every field, or the columns get out of step; AddRecord fills in
    // those not given.
    for (size_t i = 0; i < stored.size(); ++i) {
        if (types_[i] == FieldMemo)
            continue;
        if (types_[i] == FieldInteger) {
            integers_[i].push_back(stored[i].toInt());
            // The new row is the last, so its place is after every entry of its value; an id
            // above all others, as new records get, goes at the end.
            if (auto &index = indexes_[i]) {
                const std::pair entry{stored[i].toInt(), row};
                index->insert(std::upper_bound(index->begin(), index->end(), entry), entry);
            }
        } else {
            texts_[i].push_back(QString::fromUtf8(stored[i].toString().toUtf8()));
        }
        if (auto &column = numbers_[i]) {
            const double v = NumberAt(i, row);
            column->values.push_back(v);
            if (column->largest)
                column->largest = std::max(*column->largest, v);
        }
    }
}

void RecordRows::Flag(size_t row)
{
    if (holdsValues_)
        deleted_[row] = 1;
}

void RecordRows::Purge()
{
    if (!holdsValues_)
        return;
    // Rows before the first flagged one keep their place; the rest close up behind it.
    const auto firstFlagged = std::find(deleted_.begin(), deleted_.end(), char(1));
    if (firstFlagged == deleted_.end())
        return;
    const size_t first = size_t(firstFlagged - deleted_.begin());
    constexpr size_t gone = size_t(-1);
    // With flags 0, 1, 0, 1, 0, first is 1, moved becomes gone, 1, gone, 2, and kept ends at 3.
    std::vector<size_t> moved(deleted_.size() - first, gone); // new place of row first + i
    size_t kept = first;
    for (size_t r = first; r < deleted_.size(); ++r)
        if (!deleted_[r])
            moved[r - first] = kept++;
    auto keep = [&](auto &values) {
        // Each surviving row moves to a lower position, so going upwards never overwrites a value
        // not yet moved.
        for (size_t r = first; r < values.size(); ++r)
            if (moved[r - first] != gone)
                values[moved[r - first]] = std::move(values[r]);
        values.resize(kept);
    };
    keep(rowids_);
    // Unfilled columns are skipped, as the resize in keep would give them blank entries.
    for (auto &column : texts_)
        if (!column.empty())
            keep(column);
    for (auto &column : integers_)
        if (!column.empty())
            keep(column);
    for (auto &column : numbers_)
        if (column) {
            keep(column->values);
            column->largest.reset();
        }
    // Renumbering keeps each index in order: rows keep their order, and so do their values.
    for (auto &index : indexes_)
        if (index) {
            size_t out = 0;
            // out never passes the entry being read, so the index can be rewritten in place.
            for (const auto &[value, row] : *index) {
                const size_t now = row < first ? row : moved[row - first];
                if (now != gone)
                    (*index)[out++] = {value, now};
            }
            index->resize(out);
        }
    deleted_.assign(kept, 0);
}

} // namespace platform
