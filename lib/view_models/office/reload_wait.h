#pragma once

// What a pull-to-refresh waits for: the list it reloads seen loading and then, at the
// first change after, no longer loading. An optional cap ends the wait first; the list
// carries on and shows its result when it comes.

#include "base/clock.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace client {

class PagingState;

enum class ReloadEnd { reloaded, capped, gone };

// Listens to `list`, runs `reload`, and completes when the reload ended, after `capMs`
// when one is given, or when the list is destroyed. The listener is gone by then.
[[nodiscard]] QCoro::Task<ReloadEnd> reloadAndWait(PagingState& list, std::function<void()> reload, Clock& clock,
                                                   std::optional<qint64> capMs);

}  // namespace client
