#pragma once

// The time and region panel's logic, widget-free: what the panel shows (the
// instrument's clock, its zone and the zones it offers, the NTP field) and the five
// actions, one at a time. Each action reports how it ended; the panel turns that
// into its toast. Nothing here writes to the debug log. UI thread only.

#include "instrument/rpc/device_time_info.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

// The instrument's wall-clock time as "yyyy-MM-dd HH:mm:ss", never converted between
// zones: one trailing zone designator is dropped before the text is read as a local
// ISO date and time. A text that does not read stays as it is (less the designator);
// an empty one gives none.
[[nodiscard]] std::optional<QString> formatDateTimeWithoutTimezone(const QString& text);

enum class TimeActionResult {
    successful,
    failed,
    skipped,  // another action was running, or there was nothing to do
};

struct SettingTimeValues final {
    std::optional<QString> deviceTime;  // formatted; none shows "--"
    std::optional<QString> timezoneOffset;
    QStringList timezones;  // in the instrument's order
    std::optional<QString> currentTimezone;
    QString ntpServer;  // the NTP field as typed

    bool loading = true;
    bool refreshing = false;
    bool syncing = false;
    bool applyingTimezone = false;
    bool savingNtpServer = false;

    [[nodiscard]] bool busy() const
    {
        return loading || refreshing || syncing || applyingTimezone || savingNtpServer;
    }

    bool operator==(const SettingTimeValues&) const = default;
};

class SettingTimeForm final : public QObject {
    Q_OBJECT
public:
    // The holder and the client outlive the form; the NTP field starts with the
    // holder's ntpServer.
    SettingTimeForm(WyDeviceBloc& device, WyApiClient& api, QObject* parent = nullptr);

    [[nodiscard]] const SettingTimeValues& values() const { return _values; }

    // The field as the user types; emits nothing, the field already shows it.
    void setNtpServerText(const QString& text) { _values.ntpServer = text; }

    // Reads the clock and the zone list together; applies both or, when either
    // fails, neither.
    [[nodiscard]] QCoro::Task<TimeActionResult> load();
    [[nodiscard]] QCoro::Task<TimeActionResult> refresh();
    // Whether choosing `name` should ask before applying: not for an empty name, the
    // current zone, or while busy.
    [[nodiscard]] bool wantsTimezoneChange(const std::optional<QString>& name) const;
    // On failure the current zone stays, and with it the field.
    [[nodiscard]] QCoro::Task<TimeActionResult> applyTimezone(QString name);
    // Sends the trimmed field (null when empty). Only an accepted reply writes the
    // holder's ntpServer, also when the form is gone by then.
    [[nodiscard]] QCoro::Task<TimeActionResult> saveNtpServer();
    // Sets the instrument's clock from this computer's, then reads it again.
    [[nodiscard]] QCoro::Task<TimeActionResult> syncLocalTime();

Q_SIGNALS:
    // After every change of values(); the panel also puts the current zone back into
    // its field then.
    void changed();

private:
    void _update(const std::function<void(SettingTimeValues&)>& change);
    // Reads the instrument's time with `running` set meanwhile, after a sync when `syncFirst`.
    [[nodiscard]] QCoro::Task<TimeActionResult> _readTime(bool SettingTimeValues::*running, bool syncFirst);

    WyDeviceBloc& _device;
    WyApiClient& _api;
    SettingTimeValues _values;
};

}  // namespace client
