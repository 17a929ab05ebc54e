/*
 * Holds the start values and the severity choice of the contact editor, and turns the typed texts
 * into a contact record or a message that refuses them. The severity choice changes through
 * confirmSeverities(), while name, phone and e-mail are handed to confirm() at the end. confirm()
 * changes nothing in the form, so it can be called again after a refusal.
 */
#include "view_models/alarm/alarm_contact_form.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/monitoring_type.h"

#include <QStringList>

namespace client {

namespace {

QString trimmedOr(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

}  // namespace

AlarmContactForm::AlarmContactForm(std::optional<AlarmContact> initialContact) : _initial(std::move(initialContact))
{
    // Taken over unfiltered: a severity the dialog does not offer stays selected until
    // confirmSeverities() runs.
    if (_initial && _initial->alarmSeverities)
        _selected = *_initial->alarmSeverities;
}

QString AlarmContactForm::initialName() const
{
    return _initial ? trimmedOr(_initial->name) : QString();
}

QString AlarmContactForm::initialPhone() const
{
    return _initial ? trimmedOr(_initial->phone) : QString();
}

QString AlarmContactForm::initialEmail() const
{
    return _initial ? trimmedOr(_initial->email) : QString();
}

const QList<cloud::AlarmSeverity>& AlarmContactForm::offeredSeverities()
{
    static const QList<cloud::AlarmSeverity> offered{cloud::AlarmSeverity::WARNING, cloud::AlarmSeverity::MAJOR,
                                                     cloud::AlarmSeverity::CRITICAL};
    return offered;
}

void AlarmContactForm::confirmSeverities(const QList<cloud::AlarmSeverity>& ticked)
{
    // Rebuilt by walking the offered list, so the order of ticking and duplicates do not matter:
    // ticked CRITICAL, WARNING becomes WARNING, CRITICAL.
    _selected.clear();
    for (const auto severity : offeredSeverities()) {
        if (ticked.contains(severity))
            _selected.append(severity);
    }
}

QString AlarmContactForm::severityText(const l10n::AppL10n& t) const
{
    QStringList labels;
    for (const auto severity : _selected)
        labels << alarmSeverityLabel(t, cloud::toShortString(severity));
    return labels.join(QLatin1Char('/'));
}

std::variant<AlarmContact, QString> AlarmContactForm::confirm(const QString& name, const QString& phone,
                                                             const QString& email, const Clock& clock,
                                                             const l10n::AppL10n& t) const
{
    AlarmContact contact;
    contact.name = name.trimmed();
    // The first failed check decides the message, so a missing name is reported before missing
    // contact data. One of phone and e-mail is enough; their format is not checked.
    if (contact.name->isEmpty())
        return t.enterContactName();
    contact.phone = phone.trimmed();
    contact.email = email.trimmed();
    if (contact.phone->isEmpty() && contact.email->isEmpty())
        return t.enterPhoneOrEmail();
    const qint64 nowUs = clock.nowUs();
    const QString keptId = _initial ? trimmedOr(_initial->id) : QString();
    // An initial contact with a blank id is given a new one. At 1,700,000,000,123,456 µs the id is
    // "1700000000123456" and a new createdTime is 1,700,000,000,123 ms.
    contact.id = keptId.isEmpty() ? QString::number(nowUs) : keptId;
    contact.createdTime = _initial && _initial->createdTime ? *_initial->createdTime : nowUs / 1000;
    contact.enabled = _initial && _initial->enabled ? *_initial->enabled : true;
    // With nothing selected the field stays unset instead of holding an empty list.
    if (!_selected.isEmpty())
        contact.alarmSeverities = _selected;
    return contact;
}

}  // namespace client
