/*
 * Checks a reported picker row first by the type of its value and then against the option count.
 */
#include "view_models/office/picker_index.h"

namespace client {

std::optional<int> pickerIndex(const QVariant& reported, int count)
{
    std::optional<qlonglong> row;
    switch (reported.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        row = reported.toLongLong();
        break;
    case QMetaType::QString: {
        bool ok = false;
        // Spaces around the digits are accepted: " 2 " gives row 2 of 3 options, while "2.5" does
        // not parse.
        const qlonglong parsed = reported.toString().trimmed().toLongLong(&ok);
        if (ok)
            row = parsed;
        break;
    }
    default:
        break;
    }
    // Compared before the cast to int, which could turn 4294967297 into row 1.
    if (!row || *row < 0 || *row >= count)
        return std::nullopt;
    return static_cast<int>(*row);
}

}  // namespace client
