/*
 * Draws the state held by OtaUpdateModel and turns clicks into questions whose answers go back to
 * the model. The constructor builds the widgets, connects the model's signals and then starts its
 * opening sequence. From then on _render copies the model's state into the widgets after each
 * change, so the widgets hold no state of their own that matters. The coroutines open a dialog,
 * wait for the answer and check that the page still exists before they touch the model.
 */
#include "ui/pages/ota/ota_update_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/app_bar.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/theme/theme_applier.h"
#include "view_models/ota/ota_update_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <optional>

namespace client {
namespace {

using T = l10n::AppL10n;

constexpr int kMaxContentWidth = 760;
constexpr int kSelectorHeight = 40;
constexpr int kSpinnerSide = 28;
constexpr qreal kChecksumDialogWidth = 580;
const QColor kError{0xF4, 0x43, 0x36};

QLabel* plainLabel(const QString& name)
{
    // Plain text keeps markup in a firmware name or status from being rendered, and wrapping lets
    // long lines fit a narrow page.
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFrame* card(QWidget* content)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("otaCard"));
    // The #otaCard selector matters: QLabel derives from QFrame, so a bare QFrame rule would also
    // give every label in the card this background and radius.
    frame->setStyleSheet(QStringLiteral("QFrame#otaCard { background: %1; border-radius: 10px; }")
                             .arg(app::activeTheme().canvas.name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->addWidget(content);
    return frame;
}

ToastKind toastKind(OtaNoticeKind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind. Text leaves the switch and shares the final return.
    switch (kind) {
    case OtaNoticeKind::success:
        return ToastKind::success;
    case OtaNoticeKind::failure:
        return ToastKind::failure;
    case OtaNoticeKind::text:
        break;
    }
    return ToastKind::text;
}

}  // namespace

OtaUpdatePage::OtaUpdatePage(AppServices& services, const WyDeviceBloc& device, QWidget* parent)
    : QWidget(parent), _services(services)
{
    const WyDeviceState& state = device.state();
    const auto& attribute = state.deviceAttribute;
    // If the instrument has no attribute record yet, the model starts with an empty name and
    // version; the id is passed either way.
    _model = new OtaUpdateModel(_services, state.deviceId, attribute ? attribute->deviceName : QString(),
                                attribute ? attribute->currentFwVersion : QString(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new AppBar;
    column->addWidget(_bar);

    auto* body = new QWidget;
    _stack = new QStackedLayout(body);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("otaLoading"));
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new Spinner(kSpinnerSide, app::activeTheme().primary, 3, &_services.clock()), 0,
                      Qt::AlignCenter);
    // The order of these two calls fixes the indexes _render switches between: 0 is the spinner, 1
    // the content.
    _stack->addWidget(loading);
    _stack->addWidget(_buildContent());
    column->addWidget(body, 1);

    connect(_model, &OtaUpdateModel::changed, this, &OtaUpdatePage::_render);
    connect(_model, &OtaUpdateModel::notice, this, &OtaUpdatePage::_showNotice);
    // A slot cannot await, so the question runs as its own task through launch, labelled with a
    // name. The button handlers below do the same.
    connect(_model, &OtaUpdateModel::restartAsked, this,
            [this] { launch(_showRestartConfirmDialog(), QStringLiteral("ota restart question")); });
    l10n::followLanguage(this, [this] { _render(); });
    // Comes last because a QCoro task runs at once up to its first suspension: a signal emitted in
    // that stretch would be lost without the connections above.
    launch(_model->initPage(), QStringLiteral("ota page"));
}

QWidget* OtaUpdatePage::_buildContent()
{
    const app::ThemeData& theme = app::activeTheme();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("otaContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget;
    auto* centring = new QHBoxLayout(outer);
    auto* content = new QWidget;
    // On a wide window the cards stop growing at this width and the row layout centres them; on a
    // narrower one they fill it.
    content->setMaximumWidth(kMaxContentWidth);
    centring->addWidget(content, 1);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);

    _currentVersion = plainLabel(QStringLiteral("currentVersion"));
    cards->addWidget(card(_currentVersion));

    auto* update = new QWidget;
    auto* lines = new QVBoxLayout(update);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(10);
    QLabel* heading = plainLabel(QStringLiteral("updateHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Captions that never depend on the model are bound to the language here, which is why _render
    // doesn't set them.
    l10n::liveText(heading, &QLabel::setText, &T::otaUpdateVersion);
    lines->addWidget(heading);

    _selector = new QPushButton;
    _selector->setObjectName(QStringLiteral("firmwareSelector"));
    _selector->setFixedHeight(kSelectorHeight);
    _selector->setCursor(Qt::PointingHandCursor);
    _selector->setLayoutDirection(Qt::RightToLeft);  // the chevron at the right
    _selector->setIcon(glyphIcon(Glyph::chevronDown, 16, theme.mutedText));
    connect(_selector, &QPushButton::clicked, this,
            [this] { launch(_showFirmwarePicker(), QStringLiteral("ota firmware picker")); });
    lines->addWidget(_selector);

    // The package's checksum, for the user to compare with the maker's.
    _checksum = plainLabel(QStringLiteral("firmwareChecksum"));
    // Selectable so that the user can copy the value instead of comparing it by eye.
    _checksum->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _checksum->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.mutedText.name()));
    lines->addWidget(_checksum);

    _start = new QPushButton;
    _start->setObjectName(QStringLiteral("startUpdate"));
    _start->setMinimumHeight(kSelectorHeight);
    l10n::liveText(_start, &QPushButton::setText, &T::otaStartUpdate);
    connect(_start, &QPushButton::clicked, this,
            [this] { launch(_confirmUpdate(), QStringLiteral("ota start")); });
    lines->addWidget(_start);

    _note = plainLabel(QStringLiteral("unavailableNote"));
    _note->setStyleSheet(QStringLiteral("color: %1;").arg(kError.name()));
    lines->addWidget(_note);

    _status = plainLabel(QStringLiteral("updateStatus"));
    lines->addWidget(_status);
    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("updateProgress"));
    // Progress is a percentage. QProgressBar ignores a setValue outside its range and keeps the
    // previous bar.
    _progress->setRange(0, 100);
    lines->addWidget(_progress);

    QLabel* restartNote = plainLabel(QStringLiteral("restartNote"));
    restartNote->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.mutedText.name()));
    l10n::liveText(restartNote, &QLabel::setText, &T::otaRestartNote);
    lines->addWidget(restartNote);

    cards->addWidget(card(update));
    cards->addStretch(1);
    scroll->setWidget(outer);
    return scroll;
}

// Rewrites every widget that depends on the model, whatever changed, so it can run any number of
// times and in any state. A new model value needs its line here to stay current after a change of
// state or language.
void OtaUpdatePage::_render()
{
    const T& t = T::of();
    const app::ThemeData& theme = app::activeTheme();
    const OtaUpdateModel& m = *_model;
    _bar->setTitle(m.title());
    _stack->setCurrentIndex(m.loading() ? 0 : 1);
    _currentVersion->setText(m.currentVersionLine());

    // An empty label counts as no choice: the button then shows the "select firmware" prompt in
    // the muted colour.
    const QString label = m.selectedFirmwareLabel();
    const bool chosen = !label.isEmpty();
    const QString shown = chosen ? label : t.otaSelectFirmware();
    _selector->setToolTip(shown);
    // The text is cut at a fixed 760 - 120 = 640 px, not at the button's current width. The
    // tooltip set above keeps the full label readable.
    _selector->setText(_selector->fontMetrics().elidedText(shown, Qt::ElideRight, kMaxContentWidth - 120));
    _selector->setEnabled(m.available());
    _selector->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px; border: 1px solid %1;"
                                            " border-radius: 6px; background: %2; color: %3; }")
                                 .arg(theme.divider.name(), theme.canvas.name(),
                                      chosen ? theme.text.name() : theme.mutedText.name()));
    // Tested apart from the label, since the pointer is null when there is no selected option. The
    // checksum line is then hidden and takes no room in the column.
    const FirmwareOption* firmware = m.selectedFirmware();
    _checksum->setVisible(firmware != nullptr);
    _checksum->setText(firmware ? firmware->checksumLine() : QString());

    // Start stays enabled with nothing selected; _confirmUpdate answers that click with a toast.
    // While a start is under way the button is off, so a second click can't begin another.
    _start->setEnabled(m.available() && !m.starting());
    _note->setVisible(!m.available());
    _note->setText(m.unavailableNote());
    _status->setText(m.statusLine());
    _progress->setValue(m.stateProgress());
    // The text is built from the model's number, not from the bar's placeholders: 42 gives "42%",
    // as a lone percent sign is printed unchanged.
    _progress->setFormat(QString::number(m.stateProgress()) + QLatin1Char('%'));
}

void OtaUpdatePage::_showNotice(const OtaNotice& notice)
{
    showToast(this, notice.text, _services.clock(), toastKind(notice.kind));
}

QCoro::Task<> OtaUpdatePage::_showFirmwarePicker()
{
    const T& t = T::of();
    // With no packages to offer, a toast replaces a wheel that would have no rows.
    if (_model->firmwareOptions().isEmpty()) {
        showToast(this, t.otaNoFirmware(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.otaPickerTitle();
    // Options go in in model order, so the row the dialog returns is also the index chooseFirmware
    // takes.
    for (const auto& option : _model->firmwareOptions())
        request.options.append(option.label());
    request.startRow = _model->pickerStartRow();
    // The page may be destroyed while the dialog is open. The guard is set up before the wait and
    // tested first after it, so _model is not read through a dead page. An empty answer leaves the
    // earlier choice in place.
    LifeGuard guard(this);
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (guard && row)
        _model->chooseFirmware(*row);
}

// Asks before starting the update, showing the package name and, if known, its checksum. Nothing
// is sent to the model unless the user confirms and the page is still there.
QCoro::Task<> OtaUpdatePage::_confirmUpdate()
{
    const T& t = T::of();
    if (!_model->selectedFirmwareId() || _model->selectedFirmwareLabel().isEmpty()) {
        showToast(this, t.otaSelectFirmware(), _services.clock());
        co_return;
    }
    ConfirmRequest question;
    // A click beside the dialog must not count as an answer to this question.
    question.closeOnBackdrop = false;
    // Wide enough for a SHA-256 checksum on one line: it has no place to break.
    question.width = kChecksumDialogWidth;
    const QString label = _model->selectedFirmwareLabel();
    const FirmwareOption* chosen = _model->selectedFirmware();
    // Copied, not kept as a pointer: the dialog holds the lambda below while it is open, and the
    // model's selection may change in that time.
    std::optional<FirmwareOption> firmware = chosen ? std::optional(*chosen) : std::nullopt;
    // Looks the language table up on each call instead of capturing t, so that a rerun after a
    // language change gives new texts around the same label and checksum.
    question.retranslate = [label, firmware](ConfirmRequest& r) {
        r.title = T::of().otaConfirmTitle();
        r.message = T::of().otaConfirmText(label);
        if (firmware)
            r.message += QStringLiteral("\n\n") + firmware->checksumLine();
    };
    // The lambda is merely stored until someone calls it; this first call fills in the title and
    // message the dialog opens with.
    question.retranslate(question);
    LifeGuard guard(this);
    const bool confirmed = co_await dialogsFor(this).confirm(this, question);
    if (!guard || !confirmed)
        co_return;
    // Nothing of the page is used after this wait, so no second check of the guard is needed.
    co_await _model->startUpdate();
}

// Started by the model's restartAsked signal, not by a button. Declining sends nothing; the
// restart command goes out only after a confirmed answer on a page that still exists.
QCoro::Task<> OtaUpdatePage::_showRestartConfirmDialog()
{
    ConfirmRequest question;
    question.closeOnBackdrop = false;
    question.retranslate = [](ConfirmRequest& r) {
        r.title = T::of().otaRestartTitle();
        r.message = T::of().otaRestartQuestion();
    };
    question.retranslate(question);
    LifeGuard guard(this);
    const bool confirmed = co_await dialogsFor(this).confirm(this, question);
    if (!guard || !confirmed)
        co_return;
    co_await _model->sendRestartCommand();
}

}  // namespace client
