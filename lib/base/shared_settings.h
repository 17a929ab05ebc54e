#pragma once

// A settings record shared by everyone who reads it. Consumers keep a reference and
// read get() when they need a value (the settings screens edit the record while the
// app runs), and re-read on changed(). Never keep a copy taken at construction.
//
// A record's load and save come from one key table (SettingRow), so a new setting is
// one row.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace client {

class SettingsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

template <typename Values>
class SharedSettings final : public SettingsNotifier {
public:
    explicit SharedSettings(Values values = {}, QObject* parent = nullptr)
        : SettingsNotifier(parent), _values(std::move(values))
    {
    }

    [[nodiscard]] const Values& get() const { return _values; }

    // Replaces the record; the listeners hear of it only when something differs.
    void set(Values values)
    {
        if (values == _values)
            return;
        _values = std::move(values);
        Q_EMIT changed();
    }

private:
    Values _values;
};

// One key of a settings record in the preference file. `read` leaves the member as it
// is (its default) when the stored value is missing or unreadable.
template <typename Values>
struct SettingRow {
    const char* key;
    std::function<void(Values&, const QVariant&)> read;
    std::function<QVariant(const Values&)> write;
};

template <typename Values>
using SettingTable = std::vector<SettingRow<Values>>;

template <typename Values>
[[nodiscard]] Values loadSettings(const SettingTable<Values>& table, const QSettings& settings, Values values = {})
{
    for (const auto& row : table) {
        const QVariant stored = settings.value(QLatin1String(row.key));
        if (stored.isValid())
            row.read(values, stored);
    }
    return values;
}

template <typename Values>
void saveSettings(const SettingTable<Values>& table, const Values& values, QSettings& settings)
{
    for (const auto& row : table)
        settings.setValue(QLatin1String(row.key), row.write(values));
}

}  // namespace client
