#pragma once

// The contact editor without its widgets: the start texts of an initial contact, the
// severity choice and the two checks that make the record. It writes nothing.

#include "base/clock.h"
#include "services/project/alarm_contact.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace l10n {
class AppL10n;
}

namespace client {

class AlarmContactForm final {
public:
    explicit AlarmContactForm(std::optional<AlarmContact> initialContact = std::nullopt);

    [[nodiscard]] bool editing() const { return _initial.has_value(); }
    // The initial contact's texts trimmed, "" without one.
    [[nodiscard]] QString initialName() const;
    [[nodiscard]] QString initialPhone() const;
    [[nodiscard]] QString initialEmail() const;

    [[nodiscard]] const QList<cloud::AlarmSeverity>& selectedSeverities() const { return _selected; }
    // Labels joined by "/", "" when none is selected.
    [[nodiscard]] QString severityText(const l10n::AppL10n& t) const;

    // What the severity dialog offers, in its order: WARNING, MAJOR, CRITICAL.
    [[nodiscard]] static const QList<cloud::AlarmSeverity>& offeredSeverities();
    // The dialog's Confirm: the offered severities that are ticked, in offered order
    // (anything else the initial contact had is dropped).
    void confirmSeverities(const QList<cloud::AlarmSeverity>& ticked);

    // The record for these inputs, or the refusal to show. One read of the clock
    // gives a new id (µs) and createdTime (ms); an edited contact keeps its trimmed
    // id, createdTime and enabled where it has them.
    [[nodiscard]] std::variant<AlarmContact, QString> confirm(const QString& name, const QString& phone,
                                                              const QString& email, const Clock& clock,
                                                              const l10n::AppL10n& t) const;

private:
    std::optional<AlarmContact> _initial;
    QList<cloud::AlarmSeverity> _selected;
};

}  // namespace client
