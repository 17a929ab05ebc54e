/*
 * Builds the panel's controls once and afterwards only redraws them: a change in the form or in
 * the language leads to `_render`, which copies the form's values into the widgets. User actions
 * run the other way, as a form coroutine started by a click or a choice, whose result ends in
 * `_toast`. Changing the zone and setting the clock first wait for a confirm dialog. The panel may
 * be closed during such a wait, so both test a LifeGuard before they touch a member again.
 */
#include "ui/device_home/time_region/setting_time.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/theme/divider.h"
#include "view_models/setting_time_form.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kMargin = 16;
constexpr int kRefreshIconSize = 18;
constexpr int kValueWidth = 200;

QLabel* titleLabel(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// The instrument's own texts, right-aligned, at most two lines.
QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setMaximumWidth(kValueWidth);
    // Room for two lines and 2 px more: with a line spacing of 16 px the label may grow to 34 px.
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing() + 2);
    return label;
}

// What fits on two lines of `label`, cut with an ellipsis; one line while it fits.
void showValue(QLabel* label, const QString& text)
{
    // Two lines of 200 px less 8 px give 392 px of text. The allowance is there because wrapping
    // at a word can leave the first line short.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, 2 * kValueWidth - 8);
    label->setText(shown);
    // The minimum width keeps the layout from wrapping a short text: one that is 60 px wide asks
    // for 62 px. A longer one stops at `kValueWidth`, which is also the maximum, so it wraps
    // there.
    label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(shown) + 2, kValueWidth));
}

// The stretch pushes the value and `extra` to the right edge; `extra` may be null. The layout
// belongs to `line`, so the widgets handed in become children of `line`, whatever parent they were
// made with.
QWidget* row(QWidget* title, QWidget* value, QWidget* extra, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    if (extra)
        layout->addWidget(extra, 0, Qt::AlignVCenter);
    return line;
}

}  // namespace

// The order matters: `_render` touches nearly every control, so the connection to `changed` and
// the first call come after the last one is built. The load starts last, when its results already
// have somewhere to go. The form is a child of the panel and goes with it.
SettingTime::SettingTime(WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent)
    : QWidget(parent), _clock(clock), _form(new SettingTimeForm(device, api, this))
{
    setObjectName(QStringLiteral("settingTime"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, 4, kMargin, kMargin);
    column->setSpacing(0);

    _time = valueLabel("deviceTime", this);
    _refresh = new QToolButton(this);
    _refresh->setObjectName(QStringLiteral("refreshTime"));
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    _refresh->setIconSize(QSize(kRefreshIconSize, kRefreshIconSize));
    _refresh->setIcon(glyphIcon(Glyph::refresh, kRefreshIconSize, palette().color(QPalette::WindowText)));
    column->addWidget(row(titleLabel(&T::timeDeviceTime, this), _time, _refresh, this));
    column->addWidget(new app::Divider(this));

    _offset = valueLabel("timezoneOffset", this);
    column->addWidget(row(titleLabel(&T::timeZoneOffset, this), _offset, nullptr, this));
    column->addWidget(new app::Divider(this));

    _zones = new QComboBox(this);
    _zones->setObjectName(QStringLiteral("timezoneMenu"));
    _zones->setFixedWidth(kZoneMenuWidth);
    // Must come before the calls on `completer()` and `lineEdit()` below: a combo box that is not
    // editable has neither.
    _zones->setEditable(true);
    // Without this, Enter on a typed text would add it as an item, and the list would no longer
    // match the form's zones that `_render` compares it with.
    _zones->setInsertPolicy(QComboBox::NoInsert);
    _zones->setMaxVisibleItems(12);
    // Typing narrows the list to the names that contain the text.
    _zones->completer()->setCompletionMode(QCompleter::PopupCompletion);
    _zones->completer()->setFilterMode(Qt::MatchContains);
    _zones->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    column->addWidget(row(titleLabel(&T::timeDeviceTimezone, this), _zones, nullptr, this));
    column->addWidget(new app::Divider(this));

    auto* ntpTitle = titleLabel(&T::timeSetNtpServer, this);
    ntpTitle->setContentsMargins(0, 8, 0, 4);
    column->addWidget(ntpTitle);
    auto* ntpRow = new QWidget(this);
    auto* ntpLayout = new QHBoxLayout(ntpRow);
    ntpLayout->setContentsMargins(0, 0, 0, 8);
    ntpLayout->setSpacing(8);
    _ntp = new QLineEdit(_form->values().ntpServer, ntpRow);
    _ntp->setObjectName(QStringLiteral("ntpServer"));
    l10n::liveText(_ntp, &QLineEdit::setPlaceholderText, &T::timeNtpServerHint);
    _save = new QPushButton(ntpRow);
    _save->setObjectName(QStringLiteral("saveNtpServer"));
    _save->setCursor(Qt::PointingHandCursor);
    l10n::liveText(_save, &QPushButton::setText, &T::save);
    ntpLayout->addWidget(_ntp, 1);
    ntpLayout->addWidget(_save);
    column->addWidget(ntpRow);
    column->addWidget(new app::Divider(this));

    _sync = new QPushButton(this);
    _sync->setObjectName(QStringLiteral("syncLocalTime"));
    _sync->setCursor(Qt::PointingHandCursor);
    l10n::liveText(_sync, &QPushButton::setText, &T::timeSyncLocal);
    column->addSpacing(12);
    column->addWidget(_sync, 0, Qt::AlignHCenter);

    connect(_refresh, &QToolButton::clicked, this, [this] { _run(_form->refresh(), "SettingTime.refresh", false); });
    // `activated` is sent for a user's choice only, so the index set by `_showCurrentTimezone`
    // does not come back here as a request to change the zone.
    connect(_zones, &QComboBox::activated, this, [this](int index) {
        const QString name = _zones->itemText(index);
        launch(_onTimezoneSelected(name.isEmpty() ? std::nullopt : std::optional<QString>(name)),
               QStringLiteral("SettingTime.timezone"));
    });
    // Typed text that names no listed zone is not a choice.
    connect(_zones->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (_zones->findText(_zones->currentText(), Qt::MatchExactly) < 0)
            _showCurrentTimezone();
    });
    // `textEdited` reports typing but not `setText`, so the text that `_render` writes is not fed
    // back into the form.
    connect(_ntp, &QLineEdit::textEdited, _form, &SettingTimeForm::setNtpServerText);
    connect(_save, &QPushButton::clicked, this, [this] { _run(_form->saveNtpServer(), "SettingTime.ntp"); });
    connect(_sync, &QPushButton::clicked, this, [this] { launch(_syncLocalTime(), QStringLiteral("SettingTime.sync")); });
    connect(_form, &SettingTimeForm::changed, this, &SettingTime::_render);
    // The live texts follow the language by themselves. The "no value" texts and the placeholder
    // of the zone box depend on the values too, so they need a full redraw.
    l10n::onLanguageChange(this, [this] { _render(); });
    _render();

    _run(_form->load(), "SettingTime.load", false);
}

void SettingTime::_render()
{
    const T& t = T::of();
    const SettingTimeValues& v = _form->values();
    const bool busy = v.busy();
    showValue(_time, v.deviceTime.value_or(t.timeNoValue()));
    _time->setToolTip(v.deviceTime.value_or(QString()));
    showValue(_offset, v.timezoneOffset.value_or(t.timeNoValue()));
    _refresh->setEnabled(!busy);

    // The items are compared in order with the form's zones, and the box is refilled only when
    // they differ, since this runs on every change of the form.
    QStringList listed;
    for (int i = 0; i < _zones->count(); ++i)
        listed.append(_zones->itemText(i));
    if (listed != v.timezones) {
        // Filling an empty combo box can make its first item current. The blocker keeps that from
        // being signalled, and `_showCurrentTimezone` sets the real choice afterwards.
        const QSignalBlocker quiet(_zones);
        _zones->clear();
        _zones->addItems(v.timezones);
    }
    _zones->lineEdit()->setPlaceholderText(v.timezones.isEmpty() ? t.timeNoTimezone() : t.timeSelectTimezone());
    _zones->setEnabled(!v.timezones.isEmpty() && !busy);
    _showCurrentTimezone();

    // `setText` moves the cursor to the end. While the user types, the form has just been given
    // the same text, so skipping equal text leaves the cursor where it was.
    if (_ntp->text() != v.ntpServer)
        _ntp->setText(v.ntpServer);
    // Read-only rather than disabled, so the address can still be selected and copied while an
    // action runs.
    _ntp->setReadOnly(busy);
    _ntp->setClearButtonEnabled(!busy);
    _ntp->setStyleSheet(busy ? QStringLiteral("QLineEdit { background: palette(midlight); }")
                             : QStringLiteral("QLineEdit { background: white; }"));
    _save->setEnabled(!busy);
    _sync->setEnabled(!busy);
}

// Puts the box back to the zone the form holds, dropping a typed text or an unconfirmed choice. A
// listed zone is selected by its index. An unlisted one gets index -1 and is written as text,
// which has to come second because index -1 clears the text. With no zone the text stays empty and
// the placeholder shows.
void SettingTime::_showCurrentTimezone()
{
    const std::optional<QString>& zone = _form->values().currentTimezone;
    const QSignalBlocker quiet(_zones);
    const int index = zone ? _zones->findText(*zone, Qt::MatchExactly) : -1;
    _zones->setCurrentIndex(index);
    if (index < 0)
        _zones->setEditText(zone.value_or(QString()));
}

// A result that is neither of the two shows nothing.
void SettingTime::_toast(TimeActionResult result)
{
    const T& t = T::of();
    if (result == TimeActionResult::successful)
        showToast(this, t.operationSuccessful(), _clock, ToastKind::success);
    else if (result == TimeActionResult::failed)
        showToast(this, t.operationFailed(), _clock, ToastKind::failure);
}

// With `announceSuccess` false a successful result stays silent, while a failed one still reaches
// `_toast`.
void SettingTime::_run(QCoro::Task<TimeActionResult> action, const char* what, bool announceSuccess)
{
    launch(this, std::move(action), QLatin1String(what), [this, announceSuccess](TimeActionResult result) {
        if (announceSuccess || result != TimeActionResult::successful)
            _toast(result);
    });
}

QCoro::Task<> SettingTime::_onTimezoneSelected(std::optional<QString> name)
{
    // `*name` is read unchecked further down, so only a name that holds a value may pass this
    // test. On refusal the box already shows the new choice and has to be set back.
    if (!_form->wantsTimezoneChange(name)) {
        _showCurrentTimezone();
        co_return;
    }
    const LifeGuard guard(this);
    const QString zone = *name;
    ConfirmRequest ask;
    // The request keeps the function that makes its texts, so they can be made again in another
    // language. Calling it once by hand fills in the first title and message.
    ask.retranslate = [zone](ConfirmRequest& r) {
        r.title = T::of().timeZoneTitle();
        r.message = T::of().timeZoneMessage(zone);
    };
    ask.retranslate(ask);
    const bool yes = co_await ConfirmDialog::open(this, ask);
    // This test comes before `yes` is looked at, because the "no" branch uses the combo box, which
    // is gone if the panel was closed during the question.
    if (!guard)
        co_return;
    if (!yes) {
        _showCurrentTimezone();
        co_return;
    }
    const TimeActionResult result = co_await _form->applyTimezone(zone);
    if (guard)
        _toast(result);
}

// A busy form ends this before any question is asked. Unlike the zone change, a "no" has nothing
// to put back, so it shares one exit with a closed panel.
QCoro::Task<> SettingTime::_syncLocalTime()
{
    if (_form->values().busy())
        co_return;
    const LifeGuard guard(this);
    ConfirmRequest ask;
    ask.retranslate = [](ConfirmRequest& r) {
        r.title = T::of().timeSyncTitle();
        r.message = T::of().timeSyncMessage();
    };
    ask.retranslate(ask);
    const bool yes = co_await ConfirmDialog::open(this, ask);
    if (!guard || !yes)
        co_return;
    const TimeActionResult result = co_await _form->syncLocalTime();
    if (guard)
        _toast(result);
}

PopupWrap* showSettingTime(QWidget* anchor, WyDeviceBloc& device, AppServices& services)
{
    auto* panel = new SettingTime(device, services.instrument(), services.clock());
    // The title given here is in the language of the moment; the live text set below keeps it in
    // step with later changes.
    auto* popup = new PopupWrap(T::of().settingTimeRegion(), panel, SettingTime::kWidth);
    popup->setObjectName(QStringLiteral("settingTimePopup"));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &T::settingTimeRegion);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
