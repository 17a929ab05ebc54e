#pragma once

// The texts of the toolkit's own controls, answered from the active string table:
// installed as a translator, it gives Qt's standard buttons their labels, and its
// accessors serve the built-in texts of our own controls (pickers, refresh header,
// switches, calendar).

#include "base/l10n/gen/app_l10n.h"

#include <QTranslator>

namespace l10n {

class IntlResourceDelegate final : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                                    int n = -1) const override;

    [[nodiscard]] static QString releaseToRefresh();
    [[nodiscard]] static QString refreshing();
    [[nodiscard]] static QString cancel();
    [[nodiscard]] static QString confirm();
    [[nodiscard]] static QString switchOn();
    [[nodiscard]] static QString switchOff();
    [[nodiscard]] static QString year();
    [[nodiscard]] static QString month();
    [[nodiscard]] static QString day();
    [[nodiscard]] static QString week();
    [[nodiscard]] static QString hour();
    [[nodiscard]] static QString minute();
    [[nodiscard]] static QString second();
    // 1 = Monday … 7 = Sunday; empty outside that range.
    [[nodiscard]] static QString weekdayShort(int weekday);
    // 1 = January … 12 = December; empty outside that range.
    [[nodiscard]] static QString monthName(int month);
    // Written after the year number in a calendar's month header.
    [[nodiscard]] static QString yearSuffix();
    [[nodiscard]] static QString badgeZero();
};

}  // namespace l10n
