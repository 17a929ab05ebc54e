/*
 * Maps the instrument's firmware state, download progress and restart reply to what the page
 * shows. The bar's percent, the running test and the status text look a state up in one table, so
 * a new state needs a single row there. The functions keep nothing between calls; texts come from
 * the current language at the time of the call.
 */
#include "view_models/ota/ota_status.h"

#include "base/l10n/gen/app_l10n.h"

#include <QHash>

#include <algorithm>

namespace client {
namespace {

struct StateRow {
    // Below 100 also means that the update still runs: isOtaRunning tests nothing else.
    int percent;
    // A pointer to the text's getter, because the table is built once while the text is fetched
    // anew at every lookup.
    QString (l10n::AppL10n::*text)() const;
};

const QHash<QString, StateRow>& stateRows()
{
    using T = l10n::AppL10n;
    static const QHash<QString, StateRow> rows{
        {QStringLiteral("QUEUED"), {10, &T::otaStateQueued}},
        {QStringLiteral("INITIATED"), {20, &T::otaStateInitiated}},
        {kFwDownloading, {30, &T::otaStateDownloading}},
        {QStringLiteral("VERIFIED"), {40, &T::otaStateVerified}},
        {QStringLiteral("DOWNLOADED"), {50, &T::otaStateDownloaded}},
        {QStringLiteral("UPDATING"), {60, &T::otaStateUpdating}},
        {kFwUpdated, {100, &T::otaStateUpdated}},
        {QStringLiteral("FAILED"), {100, &T::otaStateFailed}},
    };
    return rows;
}

bool isAcceptedCode(const Json& code)
{
    // Compared as a double, so 200.0 passes too; a string must match exactly, so "200 " is
    // refused.
    if (code.is_number())
        return code.get<double>() == 0 || code.get<double>() == 200;
    return code.is_string() && (code.get<std::string>() == "0" || code.get<std::string>() == "200");
}

}  // namespace

int readDownloadProgress(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const qlonglong number = text->trimmed().toLongLong(&ok, 10);
    // Clamped while still 64 bits wide, so the narrowing cannot overflow: " 150 " gives 100, "-5"
    // gives 0.
    return ok ? static_cast<int>(std::clamp<qlonglong>(number, 0, 100)) : 0;
}

int otaProgressPercent(const QString& state)
{
    if (state.isEmpty())
        return 0;
    const auto row = stateRows().constFind(state);
    return row != stateRows().constEnd() ? row->percent : 100;
}

bool isOtaRunning(const QString& state)
{
    const auto row = stateRows().constFind(state);
    return row != stateRows().constEnd() && row->percent < 100;
}

QString otaStatusText(const QString& state)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const auto row = stateRows().constFind(state);
    return row != stateRows().constEnd() ? (t.*(row->text))() : t.otaStateNone();
}

RestartAnswer judgeRestartReply(const Json& body)
{
    json::expectObject(body, "wyReboot reply");
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // A missing code becomes a null value, which is neither number nor string and is refused.
    if (!isAcceptedCode(body.contains("code") ? body["code"] : Json()))
        return {false, t.otaSendFailed()};
    QString message;
    if (body.contains("msg") && !body["msg"].is_null())
        message = body["msg"].is_string() ? qs(body["msg"].get<std::string>()) : json::dumpString(body["msg"]);
    return {true, message.isEmpty() ? t.otaRestartSent() : message};
}

Json restartRequest()
{
    Json params = Json::object();
    params["wyRebootDuration"] = 10;
    Json request = Json::object();
    request["method"] = "wyReboot";
    request["params"] = std::move(params);
    request["timeout"] = 5000;
    request["persistent"] = false;
    return request;
}

}  // namespace client
