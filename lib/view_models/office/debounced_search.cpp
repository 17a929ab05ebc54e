/*
 * Delays a list's search: each change starts the timer with its own copy of the text, and _applied
 * is updated before the callback runs.
 */
#include "view_models/office/debounced_search.h"

namespace client {

void DebouncedSearch::textChanged(const QString& text)
{
    _timer.start(
        kDelayMs,
        [this, text] {
            const QString trimmed = text.trimmed();
            if (trimmed == _applied)
                return;
            _applied = trimmed;
            _onApply(_applied);
        },
        false);
}

}  // namespace client
