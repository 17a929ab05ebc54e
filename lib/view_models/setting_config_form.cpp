/*
 * Reads the device's model name, lets another be chosen from the DeviceSpec table and writes the
 * choice back. fetch and choose both set _model, chosenIndex maps it to a table row, and write
 * sends it. Both coroutines clear the busy flag when they finish, whether or not the call
 * succeeded, provided the form still exists.
 */
#include "view_models/setting_config_form.h"

#include "base/async.h"
#include "base/json.h"
#include "instrument/rpc/common/rpc_call.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "state/wy_device_bloc.h"

#include <QPointer>

#include <exception>

namespace client {

SettingConfigForm::SettingConfigForm(WyDeviceBloc& device, WyApiClient& api, QObject* parent)
    : QObject(parent), _device(device), _api(api)
{
}

int SettingConfigForm::chosenIndex() const
{
    // The result is also -1 when a model is set but the table has no row for it, as can happen
    // with a name read from the device.
    if (!_model)
        return -1;
    const std::vector<DeviceSpec>& table = DeviceSpec::all();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].model == *_model)
            return int(i);
    }
    return -1;
}

void SettingConfigForm::choose(int index)
{
    const std::vector<DeviceSpec>& table = DeviceSpec::all();
    if (index < 0 || size_t(index) >= table.size())
        return;
    _model = table[size_t(index)].model;
    Q_EMIT changed();
}

void SettingConfigForm::_setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

QCoro::Task<ProfileRead> SettingConfigForm::fetch()
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    std::optional<QString> model;
    bool read = false;
    try {
        const HttpReply reply = co_await api.getDeviceProfile();
        // A null body or "data" holds no model; any other shape is a failure.
        model = json::readOpt<QString>(rpc_shape::dataOrEmpty(reply), "model");
        // Set after the parsing, so a reply of the wrong shape counts as failed just like a failed
        // call.
        read = true;
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return read ? ProfileRead::read : ProfileRead::failed;
    // A failed read keeps the earlier choice, while a successful read without a model clears it.
    if (read)
        _model = std::move(model);
    _setBusy(false);
    co_return read ? ProfileRead::read : ProfileRead::failed;
}

QCoro::Task<bool> SettingConfigForm::write()
{
    if (!canConfirm())
        co_return false;
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    const QPointer<WyDeviceBloc> holder(&_device);
    // The choice may change during the request; the bloc must get the model that was sent.
    const QString model = *_model;
    _setBusy(true);
    bool accepted = false;
    try {
        (void)co_await api.setDeviceProfile(model);
        accepted = true;
    } catch (const std::exception&) {
    }
    // This needs the bloc and not the form, so an accepted model is recorded even if the form has
    // gone.
    if (accepted && holder) {
        // Read after the reply, so attributes that changed during the request are kept and the
        // model alone is replaced.
        if (std::optional<WyDeviceAttribute> attribute = holder->state().deviceAttribute) {
            attribute->model = model;
            holder->add(UpdateDeviceAttributes{std::move(*attribute)});
        }
    }
    if (guard)
        _setBusy(false);
    co_return accepted;
}

}  // namespace client
