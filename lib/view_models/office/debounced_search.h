#pragma once

// The search text of a list, applied kDelayMs after its last change: the trimmed text,
// and only when it differs from the one applied before, so a change of spaces at
// either end reloads nothing. Destroying it stops a pending apply.

#include "base/clock.h"

#include <QString>

#include <functional>

namespace client {

class DebouncedSearch final {
public:
    static constexpr qint64 kDelayMs = 320;
    using OnApply = std::function<void(const QString& applied)>;

    DebouncedSearch(Clock& clock, OnApply onApply) : _timer(clock), _onApply(std::move(onApply)) {}

    // Every change of the field's text.
    void textChanged(const QString& text);
    // The text last applied, trimmed.
    [[nodiscard]] const QString& applied() const { return _applied; }
    [[nodiscard]] bool isPending() const { return _timer.isActive(); }
    void cancel() { _timer.stop(); }

private:
    Timer _timer;
    OnApply _onApply;
    QString _applied;
};

}  // namespace client
