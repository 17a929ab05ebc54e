#pragma once

// The logged-in user's preferences kept on the platform (QevUserPreference). Holds
// a ZivService, which outlives it. Failures are those of ZivService::call.

#include "base/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace cloud {

class ZivService;

class UserPreferenceService final {
public:
    explicit UserPreferenceService(ZivService& ziv) : _ziv(ziv) {}

    // Preference key to value; an empty object when the reply is no object.
    [[nodiscard]] QCoro::Task<client::Json> getMyPreferences();
    // `value` is a JSON object.
    [[nodiscard]] QCoro::Task<> putMyPreference(QString key, client::Json value);
    // True only for a true truth value, or a reply whose text form is "true" or "1".
    [[nodiscard]] QCoro::Task<bool> deleteMyPreference(QString key);

private:
    ZivService& _ziv;
};

}  // namespace cloud
