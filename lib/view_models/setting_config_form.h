#pragma once

// The factory configuration panel's logic, widget-free: the model recorded in the
// instrument's device profile, read when the panel opens and written on Confirm.
// One request at a time; nothing here writes to the debug log. UI thread only.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

enum class ProfileRead {
    read,    // a model, or a profile without one
    failed,  // no reply, an error status, or a body of another shape
};

class SettingConfigForm final : public QObject {
    Q_OBJECT
public:
    // The holder and the client outlive the form. Busy from the start: the panel
    // starts the read at once.
    SettingConfigForm(WyDeviceBloc& device, WyApiClient& api, QObject* parent = nullptr);

    // As read or chosen: a read may give a text that is no key of the model table
    // ("t8l"), which selects no entry.
    [[nodiscard]] const std::optional<QString>& chosenModel() const { return _model; }
    // The entry of the model table (DeviceSpec::all()) the chosen model names
    // exactly, or -1.
    [[nodiscard]] int chosenIndex() const;
    [[nodiscard]] bool busy() const { return _busy; }
    // A write never sends a null model: there is none until one was read or chosen.
    [[nodiscard]] bool canConfirm() const { return !_busy && _model.has_value(); }

    // The key of table entry `index`.
    void choose(int index);

    [[nodiscard]] QCoro::Task<ProfileRead> fetch();
    // Writes the chosen model with the instrument's own serial number and
    // manufacturer. Only an accepted write updates the holder's model, also when the
    // form is gone by then. False when it failed or could not start.
    [[nodiscard]] QCoro::Task<bool> write();

Q_SIGNALS:
    void changed();

private:
    void _setBusy(bool busy);

    WyDeviceBloc& _device;
    WyApiClient& _api;
    std::optional<QString> _model;
    bool _busy = true;
};

}  // namespace client
