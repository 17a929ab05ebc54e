#pragma once

// The one failure value of the cloud client. Every failed cloud call reaches its
// caller as a ThingsboardError (thrown); screens show toString() or test errorCode.

#include "base/json.h"
#include "base/user_text.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace cloud {

// The platform's error codes, in declaration order (the order fromInt searches).
enum class ThingsBoardErrorCode {
    general,
    authentication,
    jwtTokenExpired,
    tenantTrialExpired,
    credentialsExpired,
    permissionDenied,
    invalidArguments,
    badRequestParams,
    itemNotFound,
    tooManyRequests,
    tooManyUpdates,
    versionConflict,
    subscriptionViolation,
    passwordViolation,
    database,
};

[[nodiscard]] int code(ThingsBoardErrorCode value);
[[nodiscard]] QString name(ThingsBoardErrorCode value);  // "itemNotFound"
[[nodiscard]] QString toString(ThingsBoardErrorCode value);  // "ThingsBoardErrorCode.itemNotFound"

// The value read as an integer; none or an unknown code gives general. 35 always
// gives versionConflict, never subscriptionViolation.
[[nodiscard]] ThingsBoardErrorCode thingsBoardErrorCodeFromInt(const client::Json& value);
[[nodiscard]] ThingsBoardErrorCode thingsBoardErrorCodeFromStatus(int status);

// Readers of error body values: an integer, a number's integer part, or a text read
// as a decimal integer; and a value's text form, trimmed, none when empty.
[[nodiscard]] std::optional<qint64> errorIntValue(const client::Json& value);
[[nodiscard]] std::optional<QString> errorStringValue(const client::Json& value);

class ThingsboardError final : public std::exception, public client::UserFacingError {
public:
    ThingsboardError() = default;
    ThingsboardError(std::optional<QString> message, std::optional<ThingsBoardErrorCode> errorCode,
                     std::optional<int> status = std::nullopt);

    // Reads an error reply body of the platform; never fails.
    [[nodiscard]] static ThingsboardError fromJson(const client::Json& body);
    [[nodiscard]] static QString parseMessage(const client::Json& body);

    // "ThingsboardError: message: [m], errorCode: ThingsBoardErrorCode.x, status: 404",
    // then a line break and the stack trace when one is held.
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char* what() const noexcept override;
    // The message, trimmed; a fixed text when there is none.
    [[nodiscard]] QString userText() const override;

    std::optional<QString> message;
    std::optional<ThingsBoardErrorCode> errorCode;
    std::optional<int> status;
    // The cause is either a value of the reply body (the platform's "code" or
    // "error") or a failure (the transport exception, or the failure itself).
    std::optional<client::Json> error;
    std::exception_ptr cause;
    std::optional<QString> stackTrace;
    // Set only by the interceptor, for a request refused because the access token expired.
    bool needsTokenRefresh = false;

private:
    mutable std::string _what;
};

}  // namespace cloud
