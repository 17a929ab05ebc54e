/*
 * Reads, stores and deletes preferences with one ZIV call each, naming the key in the arguments of
 * the two that change something. No copy is held here, so a later read asks the platform again.
 */
#include "cloud/service/user_preference_service.h"

#include "cloud/model/ziv_values.h"
#include "cloud/service/ziv_service.h"

namespace cloud {

using client::Json;

QCoro::Task<Json> UserPreferenceService::getMyPreferences()
{
    const Json result = co_await _ziv.call(QStringLiteral("QevUserPreference__qev_getMyPreferences"), Json::object());
    co_return ziv::objectValue(result);
}

QCoro::Task<> UserPreferenceService::putMyPreference(QString key, Json value)
{
    Json arguments = Json::object();
    arguments["key"] = client::str(key);
    arguments["value"] = std::move(value);
    // The reply is dropped: that the call did not throw is all the caller learns.
    co_await _ziv.call(QStringLiteral("QevUserPreference__qev_putMyPreference"), std::move(arguments));
}

QCoro::Task<bool> UserPreferenceService::deleteMyPreference(QString key)
{
    Json arguments = Json::object();
    arguments["key"] = client::str(key);
    const Json result = co_await _ziv.call(QStringLiteral("QevUserPreference__qev_deleteMyPreference"),
                                           std::move(arguments));
    if (result.is_boolean())
        co_return result.get<bool>();
    // Unlike the inbox's truth values, a number counts only as its text: 1 but not 2.
    const QString text = ziv::textValue(result).toLower();
    // The text was lowered above, so "TRUE" counts too; any other text, an empty one included,
    // gives false.
    co_return text == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace cloud
