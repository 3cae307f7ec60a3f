#pragma once
// The log book's eleven record fields in file order, for the tests and timings that make a
// record database of their own below the book.
#include "platform/recorddb.h"

namespace testenv {

inline QVector<platform::FieldDesc> LogFields()
{
    using namespace platform;
    const QList<QPair<QString, int>> fields = {
        {QStringLiteral("时间"), FieldText},     {QStringLiteral("父级别"), FieldText},
        {QStringLiteral("工作情况"), FieldMemo}, {QStringLiteral("遇到的问题"), FieldMemo},
        {QStringLiteral("上报人"), FieldText},   {QStringLiteral("记录时"), FieldText},
        {QStringLiteral("id"), FieldInteger},    {QStringLiteral("天气"), FieldText},
        {QStringLiteral("气温"), FieldText},     {QStringLiteral("收件人"), FieldText},
        {QStringLiteral("已电邮"), FieldText},
    };
    QVector<FieldDesc> out;
    for (const auto &[name, type] : fields) {
        FieldDesc f;
        f.name = name;
        f.type = type;
        out.append(f);
    }
    return out;
}

} // namespace testenv
