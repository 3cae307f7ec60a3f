#include "platform/record_rows.h"

#include "platform/recorddb.h"

#include <algorithm>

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

const RecordRows::Index &RecordRows::IndexOf(size_t field)
{
    if (!indexes_[field]) {
        auto &index = indexes_[field].emplace();
        const std::vector<int> &values = integers_[field];
        for (size_t r = 0; r < values.size(); ++r)
            index[values[r]].push_back(r);
    }
    return *indexes_[field];
}

double RecordRows::NumberAt(size_t field, size_t row) const
{
    return types_[field] == FieldInteger ? double(integers_[field][row]) : numberOf_(texts_[field][row]);
}

RecordRows::NumberColumn &RecordRows::Numbers(size_t field)
{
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
        integers_[field][row] = stored.toInt();
        indexes_[field].reset();
    } else {
        // Read back as the file gives it (text that is not valid UTF-16 comes back mended).
        texts_[field][row] = QString::fromUtf8(stored.toString().toUtf8());
    }
    if (auto &column = numbers_[field]) {
        const double v = NumberAt(field, row);
        const double old = column->values[row];
        column->values[row] = v;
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
    for (size_t i = 0; i < stored.size(); ++i) {
        if (types_[i] == FieldMemo)
            continue;
        if (types_[i] == FieldInteger) {
            integers_[i].push_back(stored[i].toInt());
            if (indexes_[i])
                (*indexes_[i])[stored[i].toInt()].push_back(row);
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
    auto keep = [this](auto &values) {
        size_t out = 0;
        for (size_t r = 0; r < values.size(); ++r)
            if (!deleted_[r])
                values[out++] = std::move(values[r]);
        values.resize(out);
    };
    keep(rowids_);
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
    indexes_.assign(indexes_.size(), std::nullopt);
    deleted_.assign(rowids_.size(), 0);
}

} // namespace platform
