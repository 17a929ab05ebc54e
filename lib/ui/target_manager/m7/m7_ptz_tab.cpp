/*
 * Builds the motor control tab and turns its buttons into instrument calls. A press is checked
 * first, then a static coroutine sends the command and comes back to the tab through a guarded
 * pointer to show the outcome and start a new angle read. The angle loop writes the two read-outs,
 * and a direction press steps from the text it finds there, so these fields are working state and
 * not mere display. The speed field comes from the host and serves both the stepping and the
 * return to zero.
 */
#include "ui/target_manager/m7/m7_ptz_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/target_manager/m7/m7_angle_loop.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace client {
namespace {

using T = l10n::AppL10n;

constexpr int kSideMargin = 8;
constexpr int kDPadInset = 16;
constexpr int kReadOutWidth = 90;
constexpr int kReadOutHeight = 60;
// Down and right are placed from this size, while the other offsets in _buildDPad are plain
// numbers that do not follow a change here.
constexpr QPoint kCrossAt{30, 20};
constexpr QSize kCrossSize{232, 212};
constexpr qreal kDialogWidth = 360;
const QString kBrand = QStringLiteral("#1677ff");
const QString kSuccess = QStringLiteral("#52c41a");
const QString kWarning = QStringLiteral("#fa8c16");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Takes the member that yields the text and not a finished string, so that the text can be fetched
// again in another language. The plain format keeps Qt from reading markup in it.
QLabel* plainLabel(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// A white card with an icon and a bold title over its content.
QWidget* card(Glyph icon, l10n::Text title, QWidget* content, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("m7pCard"));
    frame->setStyleSheet(QStringLiteral("#m7pCard { background: palette(base); border: 1px solid palette(mid);"
                                        " border-radius: 8px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(glyphLabel(icon, 16, frame->palette().color(QPalette::WindowText), frame));
    auto* name = plainLabel(title, frame);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    head->addWidget(name, 1);
    column->addLayout(head);
    // The build functions return their content without a parent; here the card takes it over and
    // will delete it.
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

QPushButton* actionButton(Glyph icon, l10n::Text text, const QString& color, const char* name, QWidget* parent)
{
    // The button starts with an empty text because liveText fills it in, as it does for the
    // labels.
    auto* button = new QPushButton(glyphIcon(icon, 16, Qt::white), QString(), parent);
    l10n::liveText(button, &QPushButton::setText, text);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px;"
                                         " padding: 8px; }")
                              .arg(color));
    return button;
}

// A labelled input of the parameter card.
QWidget* labelledField(Glyph icon, l10n::Text title, QLineEdit* field, l10n::Text hint, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    head->addWidget(glyphLabel(icon, 16, box->palette().color(QPalette::WindowText), box));
    head->addWidget(plainLabel(title, box), 1);
    column->addLayout(head);
    // From here the box is the field's parent, and Qt deletes the field along with it. This holds
    // for the speed field too, though the host made it.
    field->setParent(box);
    l10n::liveText(field, &QLineEdit::setPlaceholderText, hint);
    // Changing the parent hides a widget. The speed field may have been on show elsewhere before,
    // so it is shown again explicitly.
    field->show();
    column->addWidget(field);
    return box;
}

// The title over a read-only angle with its unit.
QWidget* readOut(l10n::Text title, QLineEdit* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(kReadOutWidth, kReadOutHeight);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(plainLabel(title, box));
    auto* row = new QHBoxLayout;
    field->setParent(box);
    // Only the user is kept from typing: the code writes the angle here, and _move reads it back
    // as the starting point of the next step.
    field->setReadOnly(true);
    row->addWidget(field, 1);
    row->addWidget(plainLabel(&l10n::AppL10n::m7pDegree, box));
    column->addLayout(row);
    return box;
}

QPushButton* arrowButton(Glyph arrow, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(glyphIcon(arrow, 32, parent->palette().color(QPalette::Dark)));
    button->setIconSize(QSize(32, 32));
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(M7PtzTab::kDirectionSide, M7PtzTab::kDirectionSide);
    button->setStyleSheet(QStringLiteral("QPushButton { background: palette(midlight); color: palette(dark); border-radius: 12px;"
                                         " } QPushButton:pressed { background: palette(mid); }"));
    return button;
}

}  // namespace

M7PtzTab::M7PtzTab(AppServices& services, Host host, QWidget* parent)
    : QWidget(parent), _services(services), _host(std::move(host))
{
    setObjectName(QStringLiteral("m7PtzTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("m7pScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    column->setSpacing(8);

    column->addWidget(card(Glyph::gear, &T::m7pQuickOperation, _buildQuickOperation(), content));
    column->addWidget(card(Glyph::sliders, &T::m7pParameterSettings, _buildParameters(), content));
    column->addWidget(card(Glyph::camera, &T::m7mPtzControl, _buildDPad(), content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    QPointer<M7PtzTab> self(this);
    // The loop comes after the cards because its callback writes to _vertical and _horizontal,
    // which _buildDPad creates. As a child of the tab it is deleted with it.
    _loop = new M7AngleLoop(
        services.clock(), services.instrument(), [self] { return self && self->_host.isCurrentTab(); },
        [self](const GetMotorAngleData& angles) {
            // Each angle is optional, and a reply without one leaves that read-out as it was.
            // Motor 1 belongs to the vertical field, motor 2 to the horizontal one.
            if (angles.motorId1Angle)
                self->_vertical->setText(m7::angleText(*angles.motorId1Angle));
            if (angles.motorId2Angle)
                self->_horizontal->setText(m7::angleText(*angles.motorId2Angle));
        },
        this);
    // The first read starts at once; updateMotorAngle later asks for another through the same
    // call.
    _loop->turn();
}

QWidget* M7PtzTab::_buildQuickOperation()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    _zeroPoint = actionButton(Glyph::target, &T::m7pSetZeroPoint, kSuccess, "m7pZeroPointButton", row);
    _restart = actionButton(Glyph::refresh, &T::m7pMotorRestart, kWarning, "m7pRestartButton", row);
    line->addWidget(_zeroPoint, 1);
    line->addWidget(_restart, 1);
    connect(_zeroPoint, &QPushButton::clicked, this, [this] { setZeroPoint(); });
    connect(_restart, &QPushButton::clicked, this, &M7PtzTab::restartMotors);
    return row;
}

QWidget* M7PtzTab::_buildParameters()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The field starts at 3 and takes free text; pressDirection checks it at the press. It needs
    // no parent here, as labelledField gives it one.
    _step = new QLineEdit(QStringLiteral("3"));
    _step->setObjectName(QStringLiteral("m7pStep"));
    line->addWidget(labelledField(Glyph::gauge, &T::m7pSpeed, _host.speedField, &T::m7pSpeedHint, row), 1);
    line->addWidget(labelledField(Glyph::gamepad, &T::m7pStep, _step, &T::m7pStepHint, row), 1);
    return row;
}

QWidget* M7PtzTab::_buildDPad()
{
    auto* holder = new QWidget;
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(kDPadInset, kDPadInset, kDPadInset, kDPadInset);
    _dPad = new QWidget(holder);
    _dPad->setObjectName(QStringLiteral("m7pDPad"));
    _dPad->setFixedSize(kDPadWidth, kDPadHeight);
    centred->addStretch(1);
    centred->addWidget(_dPad);
    centred->addStretch(1);

    // Whatever is written to these two fields has to stay readable as a number, because _move
    // parses the text again.
    _horizontal = new QLineEdit(QStringLiteral("0"));
    _horizontal->setObjectName(QStringLiteral("m7pHorizontal"));
    _vertical = new QLineEdit(QStringLiteral("0"));
    _vertical->setObjectName(QStringLiteral("m7pVertical"));
    readOut(&T::m7pHorizontal, _horizontal, _dPad)->move(0, 0);
    readOut(&T::m7pVertical, _vertical, _dPad)->move(kDPadWidth - kReadOutWidth, 0);

    auto* cross = new QWidget(_dPad);
    cross->setGeometry(QRect(kCrossAt, kCrossSize));
    _up = arrowButton(Glyph::chevronUp, "m7pUp", cross);
    _up->move(80, 0);
    _down = arrowButton(Glyph::chevronDown, "m7pDown", cross);
    _down->move(80, kCrossSize.height() - kDirectionSide);
    _left = arrowButton(Glyph::back, "m7pLeft", cross);
    _left->move(0, 70);
    _right = arrowButton(Glyph::chevronRight, "m7pRight", cross);
    _right->move(kCrossSize.width() - kDirectionSide, 70);
    _centre = new QPushButton(cross);
    l10n::liveText(_centre, &QPushButton::setText, &T::m7pZeroPoint);
    _centre->setObjectName(QStringLiteral("m7pCentre"));
    _centre->setGeometry(86, 76, kCentreSide, kCentreSide);
    // A corner radius of half the side turns the square button into a disc.
    _centre->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: %2px;"
                                          " font-size: 11px; }")
                               .arg(kBrand)
                               .arg(kCentreSide / 2));

    const std::pair<QPushButton*, m7::PtzDirection> directions[] = {{_up, m7::PtzDirection::up},
                                                                    {_down, m7::PtzDirection::down},
                                                                    {_left, m7::PtzDirection::left},
                                                                    {_right, m7::PtzDirection::right}};
    // The handler takes its own copy of the direction: the array is local to this function and
    // gone by the time of a click.
    for (const auto& [button, direction] : directions)
        connect(button, &QPushButton::clicked, this, [this, d = direction] { pressDirection(d); });
    connect(_centre, &QPushButton::clicked, this, &M7PtzTab::pressCentre);
    return holder;
}

QPushButton* M7PtzTab::directionButton(m7::PtzDirection direction) const
{
    switch (direction) {
    case m7::PtzDirection::up:
        return _up;
    case m7::PtzDirection::down:
        return _down;
    case m7::PtzDirection::left:
        return _left;
    case m7::PtzDirection::right:
        // Right leaves the switch for the return below, so the function returns a button on each
        // path.
        break;
    }
    return _right;
}

// Each id other than the tilt motor's yields the horizontal field, so callers must pass the id of
// one of the two motors.
QLineEdit* M7PtzTab::_angleField(int motorId) const
{
    return motorId == m7::kTiltMotor ? _vertical : _horizontal;
}

void M7PtzTab::_toast(const QString& text, ToastKind kind)
{
    showToast(this, text, _services.clock(), kind);
}

void M7PtzTab::updateMotorAngle()
{
    _loop->turn();
}

// Checks the step, then the speed, then the motor. The first that fails shows its own message, and
// nothing is sent.
void M7PtzTab::pressDirection(m7::PtzDirection direction)
{
    const auto& t = l10n::AppL10n::of();
    const auto step = m7::stepFromText(_step->text());
    if (!step) {
        _toast(t.m7pStepError(), ToastKind::failure);
        return;
    }
    const auto speed = m7::positiveNumber(_host.speedField->text());
    if (!speed) {
        _toast(t.m7pSpeedError(), ToastKind::failure);
        return;
    }
    // A direction stands for a motor and a sign. With a step of 3, a sign of -1 makes the change
    // passed to _move -3.
    const m7::DirectionMotor motor = m7::directionMotor(direction);
    if (!_host.availableMotors().contains(motor.motorId)) {
        debugLog(QStringLiteral("设备不支持电机") + QString::number(motor.motorId));
        _toast(t.m7pUnsupported(), ToastKind::failure);
        return;
    }
    // The read-out's text is copied at the press, so an angle read that arrives before the task
    // uses it does not shift the starting point.
    launch(_move(this, _services, motor.motorId, _angleField(motor.motorId)->text(), motor.sign * *step, *speed),
           QStringLiteral("move motor"));
}

// Adds the change to the shown angle and sends the sum as the position to go to. Refusal and
// failure are told apart: a false reply gives the refused message, an exception the failed one.
QCoro::Task<> M7PtzTab::_move(QPointer<M7PtzTab> self, AppServices& services, int motorId, QString current,
                              double delta, double speed)
{
    const auto& t = l10n::AppL10n::of();
    WyApiClient& api = services.instrument();
    try {
        const auto angle = m7::steppedAngle(current, delta);
        // Thrown so as to land in the handler below: an unreadable angle is then logged and
        // reported like a failed call, and the new read scheduled at the end still takes place.
        if (!angle)
            throw std::invalid_argument("the angle read-out is no number: " + current.toStdString());
        const M7WyApiClient m7(api);
        const WyMoveMotor move{motorId, *angle, speed};
        const bool sent = co_await m7.wyMoveMotor(move);
        // The next press steps from this text. From 10, with step 3 and a positive sign, the first
        // press asks for 13 and one made after its reply for 16, without waiting for a read.
        if (self) {
            // The read-out shows the angle asked for, outside [0, 360) too, until the next read.
            self->_angleField(motorId)->setText(m7::angleText(*angle));
            self->_toast(sent ? t.m7pSend() : t.m7pMoveRefused(), sent ? ToastKind::success : ToastKind::failure);
        }
    } catch (const Cancelled&) {
        // Passing the cancellation on also skips the picture and the angle read scheduled below.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("_onDirectionPressed-failed:") + QString::fromUtf8(e.what()));
        if (self)
            self->_toast(t.m7pMoveFailed(), ToastKind::failure);
    }
    // Reached after success, refusal and failure alike. The picture is fetched even if the tab has
    // gone by then; only the angle read needs the tab.
    services.clock().schedule(kMovePictureDelayMs, [&api, self] {
        launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture"));
        if (self)
            self->updateMotorAngle();
    });
}

// Needs the speed only: the target angle is 0 for both motors, so neither the step field nor the
// read-outs play a part.
void M7PtzTab::pressCentre()
{
    const auto& t = l10n::AppL10n::of();
    _toast(t.m7pReturning(), ToastKind::text);
    const auto speed = m7::positiveNumber(_host.speedField->text());
    if (!speed) {
        _toast(t.m7pSpeedError(), ToastKind::failure);
        return;
    }
    launch(_returnToZero(this, _services, _host.availableMotors(), *speed), QStringLiteral("return to zero"));
}

// Sends the tilt first and the pan once the tilt has answered. A refused tilt does not hold back
// the pan, but an exception from the tilt call does.
QCoro::Task<> M7PtzTab::_returnToZero(QPointer<M7PtzTab> self, AppServices& services, QList<int> motors,
                                      double speed)
{
    const auto& t = l10n::AppL10n::of();
    WyApiClient& api = services.instrument();
    // A motor the model lacks counts as returned.
    bool tilted = !motors.contains(m7::kTiltMotor);
    bool panned = !motors.contains(m7::kPanMotor);
    try {
        const M7WyApiClient m7(api);
        // Only motors still marked as not returned get a command. With just the pan motor
        // available, tilted is true from the start, one command is sent and its answer decides the
        // outcome.
        if (!tilted) {
            const WyMoveMotor tilt{m7::kTiltMotor, 0, speed};
            tilted = co_await m7.wyMoveMotor(tilt);
            if (self)
                self->_vertical->setText(QStringLiteral("0"));
        }
        if (!panned) {
            const WyMoveMotor pan{m7::kPanMotor, 0, speed};
            panned = co_await m7.wyMoveMotor(pan);
            if (self)
                self->_horizontal->setText(QStringLiteral("0"));
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("回到参考零点失败:motor1=") + boolText(tilted) + QStringLiteral(",motor2=") +
                 boolText(panned) + QStringLiteral("，") + QString::fromUtf8(e.what()));
        if (self)
            self->_toast(t.m7pReturnError(), ToastKind::failure);
    }
    // A flag turns true only through its motor's answer, so a motor whose call threw still counts
    // as not returned here.
    const bool returned = tilted && panned;
    if (self)
        self->_toast(returned ? t.m7pReturned() : t.m7pReturnRefused(),
                     returned ? ToastKind::success : ToastKind::failure);
    // The picture is asked for at once, without the delay _move uses, and whether or not the tab
    // still exists.
    launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture"));
    if (self)
        self->updateMotorAngle();
}

// Asks which motors get a new zero point, with one box for each available motor, all ticked at
// first. Returns the popup as soon as it is shown; the command goes out later, from the confirm
// handler.
PopupWrap* M7PtzTab::setZeroPoint()
{
    const auto& t = l10n::AppL10n::of();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 0);
    auto* question = plainLabel(&l10n::AppL10n::m7pZeroPointQuestion, body);
    question->setWordWrap(true);
    column->addWidget(question);
    // Pairs each box with its motor id. The confirm handler and refresh each hold a copy, whose
    // box pointers are good only as long as the popup's body exists.
    QList<QPair<QCheckBox*, int>> rows;
    for (int motor : _host.availableMotors()) {
        auto* box = new QCheckBox(body);
        l10n::liveText(box, &QCheckBox::setText, motor == m7::kTiltMotor ? &T::m7pVertical : &T::m7pHorizontal);
        box->setObjectName(QStringLiteral("m7pZeroMotor%1").arg(motor));
        box->setChecked(true);
        column->addWidget(box);
        rows.append({box, motor});
    }
    QPointer<M7PtzTab> self(this);
    // Captured as a pointer, because capturing the reference by value would copy the services
    // object itself.
    AppServices* services = &_services;
    auto* popup = new PopupWrap(t.m7pSetZeroPoint(), body, kDialogWidth, [body, rows, self, services] {
        QList<int> ids;
        for (const auto& [box, motor] : rows) {
            if (box->isChecked())
                ids.append(motor);
        }
        // The ids go out in ascending order whatever the order of the host's list: motors 2 and 1,
        // both ticked, are sent as 1, 2.
        std::sort(ids.begin(), ids.end());
        // Closing deletes this lambda: what the answer needs is copied first.
        const QPointer<M7PtzTab> tab = self;
        AppServices& run = *services;
        closePopup(body);
        // Nothing is sent without a ticked motor, even though the confirm button is disabled in
        // that case, nor after the tab has gone.
        if (ids.isEmpty() || !tab)
            return;
        launch(_sendZeroPoint(tab, run, ids), QStringLiteral("zero point"));
    });
    popup->setObjectName(QStringLiteral("m7pZeroPointDialog"));
    // The title was passed above as a finished string; this ties it, like the two buttons, to the
    // language so that it can change while the popup is open.
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &T::m7pSetZeroPoint);
    l10n::liveText(popup->cancelButton(), &QPushButton::setText, &T::cancel);
    QPushButton* confirm = popup->confirmButton();
    l10n::liveText(confirm, &QPushButton::setText, &T::confirm);
    // Confirm can be pressed only while at least one box is ticked. The button is also the context
    // of the connections below, so they end with it.
    auto refresh = [rows, confirm] {
        confirm->setEnabled(
            std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.first->isChecked(); }));
    };
    for (const auto& row : rows)
        connect(row.first, &QCheckBox::toggled, confirm, refresh);
    // The boxes were ticked before they were connected, so the first state has to be set by hand.
    // With no motor available the button starts out disabled.
    refresh();
    showPopup(this, popup);
    return popup;
}

QCoro::Task<> M7PtzTab::_sendZeroPoint(QPointer<M7PtzTab> self, AppServices& services, QList<int> motorIds)
{
    const auto& t = l10n::AppL10n::of();
    const M7WyApiClient m7(services.instrument());
    const bool done = co_await m7.wySetZeroPointMotor(motorIds);
    // The command has been answered by now; only the message and the new read need the tab.
    if (!self)
        co_return;
    self->_toast(done ? t.m7pZeroPointDone() : t.m7pZeroPointFailed(), done ? ToastKind::success : ToastKind::failure);
    // A new zero point changes the angle that belongs to the same position, so the read-outs have
    // to be read again.
    self->updateMotorAngle();
}

// Each press gets the message, but while _restarting is set no second command is sent.
void M7PtzTab::restartMotors()
{
    _toast(l10n::AppL10n::of().m7pRestartRequested(), ToastKind::text);
    if (_restarting)
        return;
    _restarting = true;
    launch(_reboot(this, _services), QStringLiteral("motor restart"));
}

QCoro::Task<> M7PtzTab::_reboot(QPointer<M7PtzTab> self, AppServices& services)
{
    const auto& t = l10n::AppL10n::of();
    const M7WyApiClient m7(services.instrument());
    const bool done = co_await m7.rebootMotor();
    // Without the tab there is neither a flag to clear nor a place for the message.
    if (!self)
        co_return;
    // Cleared for a refused restart as well as for a successful one, so the user can press again.
    self->_restarting = false;
    self->_toast(done ? t.m7pRestartDone() : t.m7pRestartFailed(), done ? ToastKind::success : ToastKind::failure);
}

}  // namespace client
