/*
 * Adapts the cloud client's telemetry subscriber to TelemetrySubscription. latestTelemetry() wraps
 * a new subscriber for one device and its keys; signals flow outward through the wrapper,
 * subscribe() and unsubscribe() inward. subscribe() is left to the caller, who can connect to the
 * wrapper's signals first.
 */
#include "instrument/live/cloud_telemetry_subscriptions.h"

#include "cloud/model/entity_id.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/thingsboard_client.h"

namespace client {
namespace {

class CloudTelemetrySubscription final : public TelemetrySubscription {
public:
    explicit CloudTelemetrySubscription(std::unique_ptr<cloud::TelemetrySubscriber> subscriber)
        : _subscriber(std::move(subscriber))
    {
        // Connected in the constructor, so the wiring is in place before subscribe() can be
        // called. Only updates need converting; failures and the end pass straight on.
        QObject::connect(_subscriber.get(), &cloud::TelemetrySubscriber::dataReceived, this,
                         [this](const cloud::SubscriptionUpdate& update) { Q_EMIT updated(toUpdate(update)); });
        QObject::connect(_subscriber.get(), &cloud::TelemetrySubscriber::connectionFailed, this,
                         &TelemetrySubscription::failed);
        QObject::connect(_subscriber.get(), &cloud::TelemetrySubscriber::closed, this, &TelemetrySubscription::ended);
    }

    void subscribe() override { _subscriber->subscribe(); }
    void unsubscribe() override { _subscriber->unsubscribe(); }

private:
    static TelemetryUpdate toUpdate(const cloud::SubscriptionUpdate& update)
    {
        TelemetryUpdate out;
        out.data.reserve(update.data.size());
        for (const auto& [key, values] : update.data)
            out.data.append({key, values});
        // A missing code becomes 0, so a receiver cannot tell it from a 0 that was sent.
        out.errorCode = update.errorCode.value_or(0);
        out.errorMsg = update.errorMsg;
        return out;
    }

    // Owned here, so the subscriber goes when the wrapper does.
    std::unique_ptr<cloud::TelemetrySubscriber> _subscriber;
};

}  // namespace

std::unique_ptr<TelemetrySubscription> CloudTelemetrySubscriptions::latestTelemetry(const QString& deviceUuid,
                                                                                   const QStringList& keys)
{
    const auto device = cloud::EntityId::fromTypeAndUuid(cloud::EntityType::DEVICE, deviceUuid);
    return std::make_unique<CloudTelemetrySubscription>(cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QString::fromLatin1(cloud::kLatestTelemetry), device, keys, _client.getTelemetryService()));
}

}  // namespace client
