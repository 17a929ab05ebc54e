// The services of ThingsboardClient, made on first use.

#include "cloud/thingsboard_client.h"

#include "cloud/thingsboard_client_services.h"

namespace cloud {
namespace {

// The slot keeps the service and callers get a reference to it, so later calls return the same
// object for as long as the slot is not reset. No lock is taken, so the getters belong on one
// thread.
template <typename Service, typename Argument>
Service& madeOnce(std::unique_ptr<Service>& slot, Argument& argument)
{
    if (!slot)
        slot = std::make_unique<Service>(argument);
    return *slot;
}

}  // namespace

QCoro::Task<> ThingsboardClient::changePassword(QString oldPassword, QString newPassword)
{
    // The cloud:: prefix is needed, because the bare name would find this member and not the free
    // function.
    return cloud::changePassword(*this, std::move(oldPassword), std::move(newPassword));
}

// The argument is the client itself, so this suits a service whose constructor takes just that.
#define QUORVANE_CLIENT_SERVICE(Getter, Type, slot) \
    Type& ThingsboardClient::Getter() { return madeOnce(_services->slot, *this); }
QUORVANE_CLIENT_SERVICE(getAssetService, AssetService, assets)
QUORVANE_CLIENT_SERVICE(getDeviceService, DeviceService, devices)
QUORVANE_CLIENT_SERVICE(getUserService, UserService, users)
QUORVANE_CLIENT_SERVICE(getAlarmService, AlarmService, alarms)
QUORVANE_CLIENT_SERVICE(getEntityQueryService, EntityQueryService, queries)
QUORVANE_CLIENT_SERVICE(getEntityRelationService, EntityRelationService, relations)
QUORVANE_CLIENT_SERVICE(getOtaPackageService, OtaPackageService, ota)
QUORVANE_CLIENT_SERVICE(getAttributeService, AttributeService, attributes)
QUORVANE_CLIENT_SERVICE(getZivService, ZivService, ziv)
#undef QUORVANE_CLIENT_SERVICE

WorkorderService& ThingsboardClient::getWorkorderService()
{
    // Built on the ZivService and not on the client, so a first call here may make two services.
    return madeOnce(_services->workorders, getZivService());
}

TelemetryWebsocketService& ThingsboardClient::getTelemetryService()
{
    // The constructor takes three arguments and madeOnce passes one, so the same check is written
    // out.
    if (!_services->telemetry)
        _services->telemetry = std::make_unique<TelemetryWebsocketService>(*this, _settings, _clock);
    return *_services->telemetry;
}

}  // namespace cloud
