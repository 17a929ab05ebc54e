/*
 * Turns loosely typed error bodies and HTTP statuses into error codes and messages, and renders
 * errors as text. fromJson reads fields through valueOf, so a missing key, a null and a non-object
 * body look alike, then through errorIntValue and errorStringValue, which accept both numbers and
 * strings. One table supplies the codes' names and numbers. toString is the diagnostic form,
 * userText the one for display.
 */
#include "cloud/error/thingsboard_error.h"

#include "base/l10n/gen/app_l10n.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace cloud {
namespace {

struct CodeRow {
    ThingsBoardErrorCode value;
    const char* name;
    int code;
};

// Rows must stay in the enum's declaration order, because row uses the enum value as an index.
constexpr std::array<CodeRow, 15> kCodes{{
    {ThingsBoardErrorCode::general, "general", 2},
    {ThingsBoardErrorCode::authentication, "authentication", 10},
    {ThingsBoardErrorCode::jwtTokenExpired, "jwtTokenExpired", 11},
    {ThingsBoardErrorCode::tenantTrialExpired, "tenantTrialExpired", 12},
    {ThingsBoardErrorCode::credentialsExpired, "credentialsExpired", 15},
    {ThingsBoardErrorCode::permissionDenied, "permissionDenied", 20},
    {ThingsBoardErrorCode::invalidArguments, "invalidArguments", 30},
    {ThingsBoardErrorCode::badRequestParams, "badRequestParams", 31},
    {ThingsBoardErrorCode::itemNotFound, "itemNotFound", 32},
    {ThingsBoardErrorCode::tooManyRequests, "tooManyRequests", 33},
    {ThingsBoardErrorCode::tooManyUpdates, "tooManyUpdates", 34},
    {ThingsBoardErrorCode::versionConflict, "versionConflict", 35},
    {ThingsBoardErrorCode::subscriptionViolation, "subscriptionViolation", 35},
    {ThingsBoardErrorCode::passwordViolation, "passwordViolation", 45},
    {ThingsBoardErrorCode::database, "database", 46},
}};

const CodeRow& row(ThingsBoardErrorCode value)
{
    return kCodes[static_cast<std::size_t>(value)];
}

// The pointer leads into body, so it is valid only while body lives and is unchanged.
const client::Json* find(const client::Json& body, const char* key)
{
    if (!body.is_object())
        return nullptr;
    const auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

const client::Json& valueOf(const client::Json& body, const char* key)
{
    // A shared JSON null stands for a missing key; being static, it outlives the call, so the
    // returned reference stays valid.
    static const client::Json none;
    const client::Json* value = find(body, key);
    return value ? *value : none;
}

}  // namespace

int code(ThingsBoardErrorCode value) { return row(value).code; }

QString name(ThingsBoardErrorCode value) { return QString::fromLatin1(row(value).name); }

QString toString(ThingsBoardErrorCode value)
{
    return QStringLiteral("ThingsBoardErrorCode.") + name(value);
}

// Text and fractions count too: the string "32" and the number 32.0 both give itemNotFound. A
// value that is no number, or is not in the table, gives general.
ThingsBoardErrorCode thingsBoardErrorCodeFromInt(const client::Json& value)
{
    const auto number = errorIntValue(value);
    if (!number)
        return ThingsBoardErrorCode::general;
    for (const auto& r : kCodes) {
        if (r.code == *number)
            return r.value;
    }
    return ThingsBoardErrorCode::general;
}

// Statuses without a closer match, 500 among them, become general.
ThingsBoardErrorCode thingsBoardErrorCodeFromStatus(int status)
{
    switch (status) {
    case 400: return ThingsBoardErrorCode::badRequestParams;
    case 401: return ThingsBoardErrorCode::authentication;
    case 403: return ThingsBoardErrorCode::permissionDenied;
    case 404: return ThingsBoardErrorCode::itemNotFound;
    case 429: return ThingsBoardErrorCode::tooManyRequests;
    default: return ThingsBoardErrorCode::general;
    }
}

// Reads an integer from a number or decimal text: 404 and "404" give 404, 404.9 is cut to 404, and
// true or an object gives nullopt.
std::optional<qint64> errorIntValue(const client::Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return client::json::as<qint64>(value, "value");
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies just under the qint64 limit of about 9.22e18; casting a double beyond
        // that range would be undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    const QString text = value.is_string() ? client::qs(value.get<std::string>()) : client::json::dumpString(value);
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QString> errorStringValue(const client::Json& value)
{
    if (value.is_null())
        return std::nullopt;
    // Values that are not strings are read as their JSON text. Blank text counts as absent, which
    // lets parseMessage move on to its next key.
    const QString text =
        (value.is_string() ? client::qs(value.get<std::string>()) : client::json::dumpString(value)).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

ThingsboardError::ThingsboardError(std::optional<QString> message, std::optional<ThingsBoardErrorCode> errorCode,
                                   std::optional<int> status)
    : message(std::move(message)), errorCode(errorCode), status(status)
{
}

// Tries message, then msg, then error, the last with the path in front when there is one: error
// "Not Found" with path "/api/x" gives "Path '/api/x': Not Found".
QString ThingsboardError::parseMessage(const client::Json& body)
{
    if (auto text = errorStringValue(valueOf(body, "message")))
        return *text;
    if (auto text = errorStringValue(valueOf(body, "msg")))
        return *text;
    const auto errorText = errorStringValue(valueOf(body, "error"));
    if (!errorText)
        return QStringLiteral("Unknown error");
    if (const auto path = errorStringValue(valueOf(body, "path")))
        return QStringLiteral("Path '") + *path + QStringLiteral("': ") + *errorText;
    return *errorText;
}

ThingsboardError ThingsboardError::fromJson(const client::Json& body)
{
    ThingsboardError e;
    e.message = parseMessage(body);
    // A status outside the range of int is ignored rather than cut down by the cast.
    if (const auto status = errorIntValue(valueOf(body, "status"));
        status && *status >= std::numeric_limits<int>::min() && *status <= std::numeric_limits<int>::max())
        e.status = static_cast<int>(*status);
    // An absent errorCode leaves the field untouched, whereas one that is present but unreadable
    // becomes general.
    if (!valueOf(body, "errorCode").is_null())
        e.errorCode = thingsBoardErrorCodeFromInt(valueOf(body, "errorCode"));
    // When both keys are present, code wins over error.
    if (!valueOf(body, "code").is_null())
        e.error = valueOf(body, "code");
    else if (!valueOf(body, "error").is_null())
        e.error = valueOf(body, "error");
    return e;
}

QString ThingsboardError::toString() const
{
    const QString null = QStringLiteral("null");
    QString text = QStringLiteral("ThingsboardError: message: [") + message.value_or(null)
        + QStringLiteral("], errorCode: ") + (errorCode ? cloud::toString(*errorCode) : null)
        + QStringLiteral(", status: ") + (status ? QString::number(*status) : null);
    if (stackTrace)
        text += QLatin1Char('\n') + *stackTrace;
    return text;
}

QString ThingsboardError::userText() const
{
    const QString text = message.value_or(QString()).trimmed();
    // A missing or blank message falls back to a localized text, so the user does not face an
    // empty error.
    return text.isEmpty() ? l10n::AppL10n::of().unknownFailure() : text;
}

const char* ThingsboardError::what() const noexcept
{
    // Building the text can throw, for example when memory runs out, and an exception leaving a
    // noexcept function ends the program; hence the fixed fallback.
    try {
        // Kept in a member because the returned pointer must outlive this call; the next call to
        // what() replaces the text.
        _what = toString().toStdString();
    } catch (...) {
        return "ThingsboardError";
    }
    return _what.c_str();
}

}  // namespace cloud
