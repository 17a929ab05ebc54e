#pragma once

// The update checker the discovery page calls once per run. The App defines no
// update source, so a check completes at once, without an error and without any
// visible effect.

#include <qcoro/qcorotask.h>

namespace client {

class UpdateManager final {
public:
    // The one of the process, made at first use.
    [[nodiscard]] static UpdateManager& instance();

    QCoro::Task<> checkVersion();

private:
    UpdateManager() = default;
};

}  // namespace client
