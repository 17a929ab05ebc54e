#pragma once

// What a dropdown shows, as the target managers' tests read it.

#include <QComboBox>
#include <QStringList>

namespace support {

// Its entries, as shown.
inline QStringList entries(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Its entry, or its hint when none is chosen.
inline QString shown(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
}

}  // namespace support
