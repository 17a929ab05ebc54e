#pragma once

// The logged-in user's password change, a ZIV method posted by the client itself.

#include <QString>

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

// POST "/r/ZivAuthUser__qev_changeMyPassword" with {"data": {"oldPassword",
// "newPassword"}}. Fails with the client's ThingsboardError, or with the refusal
// that unwrapZivReply raises for a successful reply that refuses. Neither the
// passwords nor the request body reach any log.
[[nodiscard]] QCoro::Task<> changePassword(ThingsboardClient& cloudClient, QString oldPassword, QString newPassword);

}  // namespace cloud
