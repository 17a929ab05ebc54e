/*
 * Keeps the attributes and time series of the fake cloud and serves the telemetry REST paths over
 * them. Tests write and read through the public methods; requests enter at _telemetry, which picks
 * a read or save method by the shape of the path, and the saves go back through setAttribute and
 * addPoint. Both stores are keyed by "type/id", so the methods that build or split that key must
 * agree on it. Points are held sorted by time, which the latest value, the windows and the buckets
 * depend on.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <algorithm>

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

// The only scopes the attribute paths accept. A read without a scope walks them in this order, so
// client attributes come first, then server, then shared.
const QStringList& scopes()
{
    static const QStringList names{QStringLiteral("CLIENT_SCOPE"), QStringLiteral("SERVER_SCOPE"),
                                   QStringLiteral("SHARED_SCOPE")};
    return names;
}

// "keys" as the platform takes it: absent or empty asks for every key.
std::optional<QStringList> requestedKeys(const RecordedRequest& request)
{
    const auto keys = queryValue(request, QStringLiteral("keys"));
    if (!keys || keys->isEmpty())
        return std::nullopt;
    // Names are taken exactly as they stand between the commas: "a, b" asks for "a" and for " b"
    // with its space.
    return keys->split(QLatin1Char(','));
}

Json point(qint64 ts, Json value)
{
    Json out = Json::object();
    out["ts"] = ts;
    out["value"] = std::move(value);
    return out;
}

// Without strict types the platform gives every stored value as a text.
Json shown(const Json& value, bool strict)
{
    // Null stays null in both modes, so a key without data never turns into a text.
    if (strict || value.is_null())
        return value;
    return client::str(valueText(value));
}

// A text holding a number counts as that number, so a stored "21.5" joins an aggregation.
// Booleans, objects and other texts give none, and aggregate passes over them.
std::optional<double> number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = client::qs(value.get<std::string>()).toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// Points of one window reduced by `agg` into buckets of `interval` from `start`.
std::map<qint64, Json> aggregate(const std::map<qint64, Json>& points, const QString& agg, qint64 start, qint64 end,
                                 qint64 interval)
{
    std::map<qint64, Json> out;
    // Without a usable interval the whole window is one bucket. A zero step would also keep the
    // loop below from ever moving on.
    if (interval <= 0)
        interval = end - start;
    for (qint64 from = start; from < end; from += interval) {
        // The last bucket is cut at the end of the window: start 0, end 250 and interval 100 give
        // 0 to 100, 100 to 200 and 200 to 250, each without its upper bound.
        const qint64 to = std::min(from + interval, end);
        std::optional<double> acc;
        // The stored value behind the current minimum or maximum, handed back as it was stored, so
        // a number kept as text stays a text here.
        Json kept;
        int count = 0;
        for (auto it = points.lower_bound(from); it != points.end() && it->first < to; ++it) {
            const auto v = number(it->second);
            if (!v)
                continue;
            ++count;
            // Values 3, 5 and 4 end as 12 in acc for AVG and SUM, 3 for MIN and 5 for MAX. COUNT
            // also runs through the larger-value branch, but only its count is used.
            if (agg == QLatin1String("AVG") || agg == QLatin1String("SUM"))
                acc = acc.value_or(0) + *v;
            else if (!acc || (agg == QLatin1String("MIN") ? *v < *acc : *v > *acc))
                acc = *v, kept = it->second;
        }
        // A bucket without a numeric value is left out, for COUNT too, so no zero appears for it.
        if (!count)
            continue;
        Json value = kept;
        if (agg == QLatin1String("AVG"))
            value = *acc / count;
        else if (agg == QLatin1String("SUM"))
            value = *acc;
        else if (agg == QLatin1String("COUNT"))
            value = count;
        // A bucket is stamped with its middle: 200 to 250 becomes 225.
        out[from + (to - from) / 2] = value;
    }
    return out;
}

}  // namespace

void FakeCloud::setAttribute(const QString& type, const QString& id, const QString& scope, const QString& key,
                             Json value, std::optional<qint64> lastUpdateTs)
{
    // Held as a list, so a known key is replaced in its place, a new one goes to the end, and
    // reads give the keys in the order they were first set.
    auto& keys = _attributes[type + QLatin1Char('/') + id][scope];
    const Attribute attribute{std::move(value), lastUpdateTs.value_or(_clock.nowMs())};
    for (auto& [name, held] : keys) {
        if (name == key) {
            held = attribute;
            return;
        }
    }
    keys.append({key, attribute});
}

void FakeCloud::addPoint(const QString& type, const QString& id, const QString& key, qint64 ts, Json value)
{
    // A second point at the same time replaces the first.
    _series[type + QLatin1Char('/') + id].points[key][ts] = std::move(value);
}

// Builds the same three-field row as _readAttributes. An unknown entity, scope or key gives none
// alike.
std::optional<Json> FakeCloud::attribute(const QString& type, const QString& id, const QString& scope,
                                         const QString& key) const
{
    const auto entity = _attributes.find(type + QLatin1Char('/') + id);
    if (entity == _attributes.end())
        return std::nullopt;
    const auto inScope = entity->second.find(scope);
    if (inScope == entity->second.end())
        return std::nullopt;
    for (const auto& [name, held] : inScope->second) {
        if (name == key) {
            Json out = Json::object();
            out["lastUpdateTs"] = held.lastUpdateTs;
            out["key"] = client::str(name);
            out["value"] = held.value;
            return out;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<qint64, Json>> FakeCloud::latestPoint(const QString& type, const QString& id,
                                                             const QString& key) const
{
    const auto entity = _series.find(type + QLatin1Char('/') + id);
    if (entity == _series.end())
        return std::nullopt;
    const auto points = entity->second.points.find(key);
    // The empty check has to come before rbegin() is dereferenced below; the map is sorted by
    // time, so its last entry is the newest.
    if (points == entity->second.points.end() || points->second.empty())
        return std::nullopt;
    return *points->second.rbegin();
}

std::optional<FakeResponse> FakeCloud::_telemetry(const RecordedRequest& request)
{
    const QLatin1String prefix("/api/plugins/telemetry/");
    if (!request.path.startsWith(prefix))
        return std::nullopt;
    const QStringList parts = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    if (parts.size() < 3)
        return std::nullopt;
    // For "/api/plugins/telemetry/DEVICE/d1/values/attributes/SERVER_SCOPE" the entity is
    // "DEVICE/d1" and rest holds "values", "attributes" and "SERVER_SCOPE". A path or method that
    // fits none of the forms below returns none, not an error.
    const QString entity = parts[0] + QLatin1Char('/') + parts[1];
    const QStringList rest = parts.mid(2);
    if (request.method == "GET" && rest.value(0) == QLatin1String("values")) {
        if (rest.size() == 2 && rest[1] == QLatin1String("attributes"))
            return _readAttributes(entity, std::nullopt, request);
        if (rest.size() == 3 && rest[1] == QLatin1String("attributes"))
            return _readAttributes(entity, rest[2], request);
        if (rest.size() == 2 && rest[1] == QLatin1String("timeseries"))
            return _readTimeseries(entity, request);
    }
    if (request.method == "POST" && rest.size() == 2 && rest[0] == QLatin1String("attributes"))
        return _saveAttributes(entity, rest[1], request);
    if (request.method == "POST" && rest.size() == 2 && rest[0] == QLatin1String("timeseries"))
        return _saveTimeseries(entity, request);
    return std::nullopt;
}

FakeResponse FakeCloud::_readAttributes(const QString& entity, const std::optional<QString>& scope,
                                        const RecordedRequest& request) const
{
    if (scope && !scopes().contains(*scope))
        return plainTextBadRequest("Invalid attribute scope: " + scope->toUtf8());
    const auto keys = requestedKeys(request);
    Json out = Json::array();
    const auto held = _attributes.find(entity);
    for (const QString& s : scopes()) {
        // An entity without attributes is answered with an empty list, not with an error.
        if ((scope && s != *scope) || held == _attributes.end())
            continue;
        const auto inScope = held->second.find(s);
        if (inScope == held->second.end())
            continue;
        for (const auto& [name, attribute] : inScope->second) {
            if (keys && !keys->contains(name))
                continue;
            Json row = Json::object();
            row["lastUpdateTs"] = attribute.lastUpdateTs;
            row["key"] = client::str(name);
            row["value"] = attribute.value;
            out.push_back(std::move(row));
        }
    }
    return FakeResponse::json(out);
}

FakeResponse FakeCloud::_readTimeseries(const QString& entity, const RecordedRequest& request) const
{
    const bool strict = queryValue(request, QStringLiteral("useStrictDataTypes")) == QStringLiteral("true");
    const auto held = _series.find(entity);
    // Stands in for the series of an unknown entity; being static, it outlives the reference taken
    // to it.
    static const std::map<QString, std::map<qint64, Json>> none;
    const auto& series = held == _series.end() ? none : held->second.points;
    QStringList keys;
    if (const auto asked = requestedKeys(request)) {
        keys = *asked;
    } else {
        for (const auto& [key, points] : series)
            keys << key;
    }
    Json out = Json::object();
    const auto start = queryValue(request, QStringLiteral("startTs"));
    if (!start) {
        // The latest value of every asked-for key; a key without data comes back
        // with a null value, as the platform does.
        for (const QString& key : keys) {
            const auto it = series.find(key);
            if (it == series.end() || it->second.empty())
                out[client::str(key)] = Json::array({point(_clock.nowMs(), nullptr)});
            else
                out[client::str(key)] = Json::array({point(it->second.rbegin()->first, shown(it->second.rbegin()->second, strict))});
        }
        return FakeResponse::json(out);
    }
    const auto end = queryValue(request, QStringLiteral("endTs"));
    if (!end)
        return plainTextBadRequest("Required request parameter 'endTs' is not present");
    // A text that is not a number converts to 0 here, so it is read as time 0 and not refused.
    const qint64 from = start->toLongLong();
    const qint64 to = end->toLongLong();
    const int limit = queryValue(request, QStringLiteral("limit")).value_or(QStringLiteral("100")).toInt();
    const QString agg = queryValue(request, QStringLiteral("agg")).value_or(QStringLiteral("NONE"));
    const qint64 interval = queryValue(request, QStringLiteral("interval")).value_or(QStringLiteral("0")).toLongLong();
    const bool ascending = queryValue(request, QStringLiteral("orderBy")) == QStringLiteral("ASC");
    for (const QString& key : keys) {
        const auto it = series.find(key);
        // Unlike the latest-value answer above, a range read leaves out a key without data instead
        // of giving it a null.
        if (it == series.end())
            continue;
        std::map<qint64, Json> window;
        if (agg == QLatin1String("NONE")) {
            // The start belongs to the window and the end does not: points at 100, 200 and 300
            // read from 100 to 300 give 100 and 200.
            for (auto p = it->second.lower_bound(from); p != it->second.end() && p->first < to; ++p)
                window.insert(*p);
        } else {
            window = aggregate(it->second, agg, from, to, interval);
        }
        Json list = Json::array();
        const auto add = [&](const std::pair<const qint64, Json>& p) {
            // The limit applies after the order is chosen, so it decides which points stay: of
            // points 1, 2 and 3 with a limit of 2, ascending gives 1 and 2, the default gives 3
            // and 2. Aggregated buckets are limited in the same way.
            if (static_cast<int>(list.size()) < limit)
                list.push_back(point(p.first, shown(p.second, strict)));
        };
        if (ascending)
            std::for_each(window.begin(), window.end(), add);
        else
            std::for_each(window.rbegin(), window.rend(), add);
        if (!list.empty())
            out[client::str(key)] = std::move(list);
    }
    return FakeResponse::json(out);
}

FakeResponse FakeCloud::_saveAttributes(const QString& entity, const QString& scope, const RecordedRequest& request)
{
    if (!scopes().contains(scope))
        return plainTextBadRequest("Invalid attribute scope: " + scope.toUtf8());
    const auto body = client::json::tryParse(request.body);
    if (!body || !body->is_object())
        return plainTextBadRequest("Unable to parse request body");
    // Takes the key apart again, because setAttribute joins type and id itself. The id is
    // everything after the first slash.
    const QString type = entity.section(QLatin1Char('/'), 0, 0);
    const QString id = entity.section(QLatin1Char('/'), 1);
    for (const auto& [key, value] : body->items())
        setAttribute(type, id, scope, client::qs(key), value);
    return emptyOk();
}

FakeResponse FakeCloud::_saveTimeseries(const QString& entity, const RecordedRequest& request)
{
    const auto body = client::json::tryParse(request.body);
    if (!body || !(body->is_object() || body->is_array()))
        return plainTextBadRequest("Unable to parse request body");
    const QString type = entity.section(QLatin1Char('/'), 0, 0);
    const QString id = entity.section(QLatin1Char('/'), 1);
    // Plain {"key": value}, or {"ts": ms, "values": {…}}, or a list of either.
    const auto save = [&](const Json& item) {
        if (!item.is_object())
            return false;
        // Both fields are needed for the stamped form. An object with "ts" alone is plain, so
        // {"ts": 5} stores 5 under the key "ts" at the current time.
        const bool stamped = item.contains("ts") && item.contains("values");
        // A "ts" that is not an integer falls back to the clock's time.
        const qint64 ts = stamped && item["ts"].is_number_integer() ? item["ts"].get<qint64>() : _clock.nowMs();
        const Json& values = stamped ? item["values"] : item;
        if (!values.is_object())
            return false;
        for (const auto& [key, value] : values.items())
            addPoint(type, id, client::qs(key), ts, value);
        return true;
    };
    bool ok = true;
    if (body->is_array()) {
        // save() stands left of the && so that it runs for every item, even after one has failed.
        // Good items stay stored although the whole request is then answered as bad.
        for (const Json& item : *body)
            ok = save(item) && ok;
    } else {
        ok = save(*body);
    }
    return ok ? emptyOk() : plainTextBadRequest("Unable to parse request body");
}

}  // namespace support
