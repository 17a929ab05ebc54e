/*
 * Feeds a live message stream from a cloud telemetry subscription. connect() makes a subscriber
 * and ties its signals to this object; each update then passes through four mappers that rebuild
 * the instrument's own message shapes, so listeners need not know the source. The mappers answer
 * whether they recognised anything, which decides if the update is logged as unknown. The stream
 * is made once and survives disconnect() and a new connect(), but dispose() closes it for good.
 */
#include "instrument/live/platform_websocket.h"

#include "base/json.h"
#include "base/log.h"
#include "base/login_state.h"
#include "base/text_form.h"
#include "instrument/live/event_message.h"
#include "instrument/live/live_socket_error.h"

#include <exception>
#include <utility>

namespace client {
namespace {

// The latest value of a key, decoded as the JSON object it must hold.
Json latestObject(const cloud::TsValue& latest)
{
    // Throwing here sends an absent value down the same path as malformed JSON: the calling mapper
    // catches it and reports nothing recognised.
    if (!latest.value)
        throw JsonError("no value");
    Json value = json::parse(latest.value->toUtf8());
    json::expectObject(value, "value");
    return value;
}

// None covers both an empty list and a latest entry that itself has no value.
std::optional<QString> latestText(const QList<cloud::TsValue>& values)
{
    return values.isEmpty() ? std::nullopt : values.last().value;
}

// Translates the platform's state names into the wire codes DeviceStatusMessage carries. Another
// name gives none, so the update is not recognised by its status.
std::optional<QString> statusCode(const QString& state)
{
    if (state == QLatin1String("idle"))
        return QStringLiteral("2");
    if (state == QLatin1String("initializing"))
        return QStringLiteral("0");
    if (state == QLatin1String("measuring"))
        return QStringLiteral("1");
    if (state == QLatin1String("testing"))
        return QStringLiteral("3");
    if (state == QLatin1String("accuracyCalibration"))
        return QStringLiteral("4");
    return std::nullopt;
}

}  // namespace

// The names must match the ones the mappers look up, since a key missing here is not subscribed.
const QStringList& PlatformWebsocket::subscriptionKeys()
{
    static const QStringList keys{QStringLiteral("displacement"),       QStringLiteral("wyChildId"),
                                  QStringLiteral("wyParentId"),         QStringLiteral("cruiseMeasureState"),
                                  QStringLiteral("image"),              QStringLiteral("Event")};
    return keys;
}

PlatformWebsocket::PlatformWebsocket(QString entityUuid, TelemetrySubscriptions& subscriptions,
                                     const LoginState& login)
    : _entityUuid(std::move(entityUuid)),
      _subscriptions(subscriptions),
      _login(login),
      _context(std::make_unique<QObject>()),
      _stream(std::make_unique<WebSocketMessageStream>())
{
}

// Ends the subscription without closing the stream, so listeners get no ended() from here;
// dispose() is the call that sends it.
PlatformWebsocket::~PlatformWebsocket()
{
    _disconnectNow();
}

// Both checks come before the old subscription is dropped, so a connect() that throws leaves a
// running one in place.
QCoro::Task<> PlatformWebsocket::connect()
{
    if (_entityUuid.isEmpty())
        throw LiveSocketError(QStringLiteral("PlatformWebsocket: deviceUuid is empty"));
    if (!_login.value())
        throw LiveSocketError(QStringLiteral("PlatformWebsocket: not authenticated"));
    _disconnectNow();

    _subscriber = _subscriptions.latestTelemetry(_entityUuid, subscriptionKeys());
    _unrecognised = 0;
    QObject* context = _context.get();
    // The handlers are attached before subscribe() so that nothing it emits at once is lost.
    QObject::connect(_subscriber.get(), &TelemetrySubscription::updated, context,
                     [this](const TelemetryUpdate& update) { _onUpdate(update); });
    QObject::connect(_subscriber.get(), &TelemetrySubscription::failed, context, [this](const QString& error) {
        debugLog(QStringLiteral("PlatformWebsocket error: ") + error);
        _stream->addError(error);
    });
    QObject::connect(_subscriber.get(), &TelemetrySubscription::ended, context, [this] { _stream->close(); });
    _subscriber->subscribe();
    co_return;
}

void PlatformWebsocket::_onUpdate(const TelemetryUpdate& update)
{
    // A non-zero code without a text does not stop here; such an update is mapped like any other.
    if (update.errorCode != 0 && update.errorMsg) {
        debugLog(QStringLiteral("PlatformWebsocket error-errorCode: ") + QString::number(update.errorCode));
        debugLog(QStringLiteral("PlatformWebsocket error-errorMsg: ") + *update.errorMsg);
        _stream->addError(*update.errorMsg);
        return;
    }
    // Each mapper stands to the left of || so that it runs even after an earlier one succeeded. An
    // update with a displacement, the state "idle" and a picture adds three messages, in that
    // order.
    bool recognised = _mapDisplacement(update);
    recognised = _mapStatus(update) || recognised;
    recognised = _mapImage(update) || recognised;
    if (_mapEvent(update))
        return;
    if (!recognised)
        _logUnrecognised(update);
}

// Rebuilds the instrument's "Displacements" telemetry from separate keys. A reading {"sigmaX":1}
// at ts 5 with child "A" and no parent becomes one list entry with sigmaX 1, targetId "A", ts 5
// and cameraId 0.
bool PlatformWebsocket::_mapDisplacement(const TelemetryUpdate& update)
{
    const auto& displacement = update.values(QStringLiteral("displacement"));
    if (displacement.isEmpty())
        return false;
    try {
        Json reading = latestObject(displacement.last());
        const std::optional<QString> childId = latestText(update.values(QStringLiteral("wyChildId")));
        // Without a child id the reading cannot be assigned to a target, so it is dropped; true
        // still marks it as recognised, which keeps it out of the unknown-update log.
        if (!childId) {
            traceLog(QStringLiteral("接收到未知标靶的数据"));
            return true;
        }
        reading["targetId"] = str(*childId);
        reading["ts"] = displacement.last().ts;
        const std::optional<QString> parentId = latestText(update.values(QStringLiteral("wyParentId")));
        reading["cameraId"] = parentId ? Json(str(*parentId)) : Json(0);
        Json telemetry = Json::object();
        telemetry["Displacements"] = Json::array({std::move(reading)});
        _stream->add(DisplacementMessage{std::move(telemetry)});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PlatformWebsocket::_mapStatus(const TelemetryUpdate& update)
{
    const std::optional<QString> state = latestText(update.values(QStringLiteral("cruiseMeasureState")));
    const std::optional<QString> code = state ? statusCode(*state) : std::nullopt;
    if (!code)
        return false;
    _stream->add(DeviceStatusMessage{*code});
    return true;
}

bool PlatformWebsocket::_mapImage(const TelemetryUpdate& update)
{
    const auto& image = update.values(QStringLiteral("image"));
    if (image.isEmpty())
        return false;
    try {
        Json picture = latestObject(image.last());
        // The platform's time replaces any "ts" inside the picture, and it must be set before
        // fromImageData(), which checks that field.
        picture["ts"] = image.last().ts;
        _stream->add(ImageDataMessage::fromImageData(picture));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PlatformWebsocket::_mapEvent(const TelemetryUpdate& update)
{
    const auto& events = update.values(QStringLiteral("Event"));
    if (events.isEmpty())
        return false;
    try {
        // An unknown or unreadable event counts as not recognised, so the update is logged unless
        // another mapper matched.
        auto event = parseEventMessage(latestObject(events.last()));
        if (!event)
            return false;
        _stream->add(toWebSocketMessage(std::move(*event)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void PlatformWebsocket::_logUnrecognised(const TelemetryUpdate& update)
{
    debugLog(QStringLiteral("PlatformWebsocket: 未知消息"));
    for (const auto& entry : update.data) {
        // The three texts are filled in by one arg() call, so a "%1" inside a telemetry value is
        // left as it is. All lines of one update share the same number, which goes up after the
        // loop.
        debugLog(QStringLiteral("id:%1,key:%2,value:%3")
                     .arg(QString::number(_unrecognised), entry.key, listText(entry.values)));
    }
    ++_unrecognised;
}

void PlatformWebsocket::_disconnectNow()
{
    if (!_subscriber)
        return;
    // Released later: this may run inside one of the subscriber's own signals.
    TelemetrySubscription* subscriber = _subscriber.release();
    // The handlers must be cut before unsubscribe(), which emits ended(): the handler would
    // otherwise close the stream, and a later connect() could deliver nothing. The member is
    // already null by now, so a nested call returns early.
    QObject::disconnect(subscriber, nullptr, _context.get(), nullptr);
    subscriber->unsubscribe();
    subscriber->deleteLater();
}

// Leaves the stream open, so listeners stay attached and hear the messages of the next connect().
QCoro::Task<> PlatformWebsocket::disconnect()
{
    _disconnectNow();
    co_return;
}

QCoro::Task<> PlatformWebsocket::dispose()
{
    _disconnectNow();
    _stream->close();
    co_return;
}

}  // namespace client
