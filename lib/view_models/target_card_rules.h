#pragma once

// The rules every target manager's cards and screen share: the card's tag line, its
// "Last initialization" line, and which error texts of the instrument holder show
// as a toast.

#include "model/target.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace client {

// "Model：…" when the target has a model, always "Distance：…m" (just "Distance：--" without a
// measuring distance), "Altitude Difference：…m" when it has one; two decimals.
[[nodiscard]] QStringList targetTagLine(const Target& target);

// The card's line for an initialisation at `initTs` (epoch ms), read against
// `nowMs`; a time over a minute ahead is a clock error and is written to the debug
// log. Computed once when the card is built.
[[nodiscard]] QString lastInitializationText(qint64 nowMs, qint64 initTs);

// The error toast of a target screen. Feed it every holder state that arrives after
// the screen subscribed (not the one current at opening); it remembers the last
// error text whether or not the toast could show, so the same text shows once even
// with states without error between.
class ErrorToastMemory final {
public:
    // The text to show now, none when nothing shows.
    [[nodiscard]] std::optional<QString> take(const std::optional<QString>& errorMessage, bool screenShown);

private:
    QString _last;
};

}  // namespace client
