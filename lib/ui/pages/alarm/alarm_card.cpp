/*
 * Turns one alarm into a fixed set of labels and buttons, then runs what the buttons ask for. The
 * constructor formats the alarm once through AlarmCardView, and the labels keep that text, so a
 * changed alarm needs a new card. The toggle shows or hides the times and signals the new state,
 * so that a list can measure the card again. Acknowledging is a coroutine that may outlive the
 * card: it checks a life guard after its wait before touching any member, then reports success
 * through the onChanged option.
 */
#include "ui/pages/alarm/alarm_card.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/alarm_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "ui/components/elided_label.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/shell/screen_factory.h"
#include "view_models/alarm/alarm_card_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

const QColor kErrorInk(0xF5, 0x3F, 0x3F);
const QColor kSuccessInk(0x00, 0xB4, 0x2A);
const QColor kOrangeInk(0xFF, 0x98, 0x00);

// Plain text is forced because QLabel otherwise guesses the format, and a device name or alarm
// type holding markup would be rendered as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFont sized(QFont font, qreal points, bool semiBold = false)
{
    font.setPointSizeF(points);
    if (semiBold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QPushButton* smallFilledButton(const QString& text, const QColor& fill, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    // The disabled rule gives the grey look that acknowledge() relies on while its request runs.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " padding: 4px 10px; }"
                                         "QPushButton:disabled { background: #C9CDD4; }")
                              .arg(fill.name()));
    return button;
}

}  // namespace

AlarmCard::AlarmCard(AppServices& services, cloud::AlarmInfo alarm, Options options, QWidget* parent)
    : QWidget(parent), _services(services), _alarm(std::move(alarm)), _options(std::move(options))
{
    const auto& t = l10n::AppL10n::of();
    // Built from the member, since the parameter was moved from in the initialiser list.
    const AlarmCardView view = AlarmCardView::of(_alarm, t);
    const QColor brand = palette().color(QPalette::Highlight);

    auto* outer = new QVBoxLayout(this);
    // A default QMargins is all zeros, so a card without the option sits flush and does not take
    // the style's own layout margins.
    outer->setContentsMargins(_options.margin.value_or(QMargins()));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("alarmCard"));
    // The selector goes by object name because QLabel is a QFrame too: a rule for the class would
    // draw the border around the labels inside as well.
    frame->setStyleSheet(
        QStringLiteral("#alarmCard { background: white; border: 1px solid #E5E6EB; border-radius: 10px; }"));
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    _badge = plainLabel(view.badge, frame);
    _badge->setFont(sized(font(), 12));
    _badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 4px; padding: 1px 6px;")
                              .arg(view.badgeColor.name()));
    head->addWidget(_badge);
    _type = plainLabel(view.type, frame);
    _type->setFont(sized(font(), 15, true));
    head->addWidget(_type, 1);
    _status = plainLabel(view.status, frame);
    _status->setFont(sized(font(), 13));
    // Red is the starting value, so the error tone has nothing left to set.
    QColor statusInk = kErrorInk;
    switch (view.statusTone) {
    case AlarmStatusTone::error:
        break;
    case AlarmStatusTone::brand:
        statusInk = brand;
        break;
    case AlarmStatusTone::orange:
        statusInk = kOrangeInk;
        break;
    case AlarmStatusTone::success:
        statusInk = kSuccessInk;
        break;
    }
    _status->setStyleSheet(QStringLiteral("color: %1;").arg(statusInk.name()));
    head->addWidget(_status);
    column->addLayout(head);

    _device = plainLabel(view.device, frame);
    column->addWidget(_device);
    // Without details no label is made and _details stays null, which leaves no empty line in the
    // column.
    if (view.details) {
        _details = plainLabel(*view.details, frame);
        _details->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorInk.name()));
        column->addWidget(_details);
    }

    _toggle = new QToolButton(frame);
    _toggle->setObjectName(QStringLiteral("alarmDetailsToggle"));
    _toggle->setText(t.alarmDetails());
    _toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _toggle->setAutoRaise(true);
    _toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _toggle->setIcon(glyphIcon(Glyph::chevronDown, 16, palette().color(QPalette::Text)));
    column->addWidget(_toggle);

    _timesBlock = new QWidget(frame);
    auto* times = new QVBoxLayout(_timesBlock);
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(4);
    // The order here is the order timeLabels() promises: start, end, acknowledged, cleared.
    for (const QString& line : {view.startTime, view.endTime, view.ackTime, view.clearTime}) {
        QLabel* label = plainLabel(line, _timesBlock);
        times->addWidget(label);
        _times.append(label);
    }
    // Hidden to agree with _expanded being false and the chevron pointing down. The three change
    // together in _toggleExpanded() and must stay in step.
    _timesBlock->hide();
    column->addWidget(_timesBlock);

    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E5E6EB;"));
    column->addWidget(divider);

    auto* foot = new QHBoxLayout;
    _alarmTime = new ElidedLabel(frame);
    _alarmTime->setText(view.alarmTime);
    foot->addWidget(_alarmTime, 1);
    // Both button pointers stay null without actions, and _acknowledge also when the view does not
    // offer it, so code that uses them tests for null first.
    if (_options.showActions) {
        if (view.showsAcknowledge) {
            _acknowledge = smallFilledButton(t.alarmAcknowledge(), brand, frame);
            _acknowledge->setObjectName(QStringLiteral("alarmAcknowledge"));
            foot->addWidget(_acknowledge);
            connect(_acknowledge, &QPushButton::clicked, this,
                    [this] { launch(acknowledge(), QStringLiteral("acknowledge an alarm")); });
        }
        _createWorkorder = smallFilledButton(t.alarmCreateWorkorder(), brand, frame);
        _createWorkorder->setObjectName(QStringLiteral("alarmCreateWorkorder"));
        foot->addWidget(_createWorkorder);
        connect(_createWorkorder, &QPushButton::clicked, this,
                [this] { launch(openCreateWorkorder(), QStringLiteral("work order for an alarm")); });
    }
    column->addLayout(foot);

    connect(_toggle, &QToolButton::clicked, this, &AlarmCard::_toggleExpanded);
}

QString AlarmCard::alarmTimeText() const
{
    return _alarmTime->text();
}

// The block's visibility changes before the signal goes out, because a listener may read the
// card's size hint at once, as the alarm center's rows do when they are laid out again.
void AlarmCard::_toggleExpanded()
{
    _expanded = !_expanded;
    _toggle->setIcon(glyphIcon(_expanded ? Glyph::chevronUp : Glyph::chevronDown, 16, palette().color(QPalette::Text)));
    _timesBlock->setVisible(_expanded);
    Q_EMIT expandedChanged(_expanded);
}

QCoro::Task<> AlarmCard::acknowledge()
{
    // An alarm without a usable id sends nothing. The flag is tested and set with no wait in
    // between, so a second call during the request returns here, even one that does not come from
    // the button.
    const auto id = alarmUuid(_alarm);
    if (!id || _acknowledging)
        co_return;
    // Made while the card surely exists. After the wait it tells whether the card is still there,
    // and no member may be read before it is asked.
    const LifeGuard guard(this);
    _acknowledging = true;
    if (_acknowledge)
        _acknowledge->setEnabled(false);
    try {
        (void)co_await _services.cloud().getAlarmService().ackAlarm(*id);
    } catch (const Cancelled&) {
        // A cancelled request goes on to the caller without the log entry and toast of a real
        // failure.
        throw;
    } catch (const std::exception& e) {
        // Logged before the guard is asked, so the failure is recorded even when the card has gone
        // in the meantime.
        logFailure(QStringLiteral("确认告警失败: "), e, WithStack::no);
        if (!guard)
            co_return;
        // Flag and button are both released, so that the user can try again after a failure.
        _acknowledging = false;
        if (_acknowledge)
            _acknowledge->setEnabled(true);
        showFailureToast(this, l10n::AppL10n::of().alarmAckFailed(), e, _services.clock());
        co_return;
    }
    if (!guard)
        co_return;
    _acknowledging = false;
    // The button stays off: the alarm is acknowledged, and the reload shows it so. A
    // copy runs, since the reload may take this card away.
    if (const std::function<void()> onChanged = _options.onChanged)
        onChanged();
}

QCoro::Task<> AlarmCard::openCreateWorkorder()
{
    // The draft is converted to JSON before the wait, and no member is read after it, which is why
    // this coroutine needs no life guard.
    shell::ScreenInputs inputs;
    inputs.json["workorderId"] = nullptr;
    inputs.json["draft"] = alarmWorkorderDraft(_alarm).toJson();
    const QString editor = QStringLiteral("workorder_editor");
    // The editor's result is not used: nothing here changes after a save.
    (void)co_await shell::screensFor(this).open(this, editor, std::move(inputs));
}

}  // namespace client
