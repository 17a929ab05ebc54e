/*
 * Builds the pan/tilt tab and sends its motor commands: steps, the return to zero, the zero point
 * and the restart. Handlers check fields and host rules first, then launch static coroutines that
 * hold the tab through a QPointer and get the services separately, so a command goes on after the
 * tab is deleted and only its display steps are dropped. The two read-outs are shared state: the
 * polling loop writes them, a step computes its target from their text, and a move writes back the
 * angle it asked for. Steps, the return and the zero point end by asking for a fresh reading.
 */
#include "ui/target_manager/ptz/ptz_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/m7/motor_pair_move.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/target_manager/ptz/motor_angle_loop.h"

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
// Place and size of the button cross inside the D-pad; the down and right arrows are placed from
// its far edges.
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

QLabel* plainLabel(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // By default Qt guesses the format from the content; fixed to plain text, a translation with
    // markup characters shows as written.
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// A white card with an icon and a bold title over its content.
QWidget* card(Glyph icon, l10n::Text title, QWidget* content, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The style sheet below selects by this name, so background and border stay on the frame. A
    // rule without it would reach the widgets inside as well.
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
    // The content is built without a parent; from here the frame owns it.
    content->setParent(frame);
    column->addWidget(content);
    return frame;
}

QPushButton* actionButton(Glyph icon, l10n::Text text, const QString& color, const char* name, QWidget* parent)
{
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
    // The field now belongs to the box and is deleted with it, the host's speed field included,
    // unless it is moved elsewhere first.
    field->setParent(box);
    l10n::liveText(field, &QLineEdit::setPlaceholderText, hint);
    // setParent() hides a widget that was visible, so the field has to be shown explicitly under
    // its new parent.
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
    // The user must not edit it, as the text doubles as the start angle of the next step, which
    // _move() parses.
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
    button->setFixedSize(PtzTab::kDirectionSide, PtzTab::kDirectionSide);
    button->setStyleSheet(QStringLiteral("QPushButton { background: palette(midlight); color: palette(dark); border-radius: 12px;"
                                         " } QPushButton:pressed { background: palette(mid); }"));
    return button;
}

}  // namespace

PtzTab::PtzTab(AppServices& services, Host host, QWidget* parent)
    : QWidget(parent), _services(services), _host(std::move(host))
{
    setObjectName(QStringLiteral("m7PtzTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("m7pScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards follow the viewport's width; with the horizontal bar off there is no bar to reach
    // anything wider.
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

    QPointer<PtzTab> self(this);
    _loop = new MotorAngleLoop(
        services.clock(), services.instrument(), [self] { return self && self->_host.isCurrentTab(); },
        [self](const GetMotorAngleData& angles) {
            // An angle missing from the reply leaves the old text standing, and the next step
            // counts from that. The tab is not tested here: the loop is its child and reports only
            // after finding itself still alive.
            if (angles.motorId1Angle)
                self->_vertical->setText(ptz::angleText(*angles.motorId1Angle));
            if (angles.motorId2Angle)
                self->_horizontal->setText(ptz::angleText(*angles.motorId2Angle));
        },
        this);
    // Comes last, once _buildDPad() has made the read-outs that a reply writes to. If the tab is
    // not the current one, this first turn sends nothing and only starts the timer.
    _loop->turn();
}

QWidget* PtzTab::_buildQuickOperation()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    _zeroPoint = actionButton(Glyph::target, &T::m7pSetZeroPoint, kSuccess, "m7pZeroPointButton", row);
    _restart = actionButton(Glyph::refresh, &T::m7pMotorRestart, kWarning, "m7pRestartButton", row);
    line->addWidget(_zeroPoint, 1);
    line->addWidget(_restart, 1);
    connect(_zeroPoint, &QPushButton::clicked, this, [this] { setZeroPoint(); });
    connect(_restart, &QPushButton::clicked, this, &PtzTab::restartMotors);
    return row;
}

QWidget* PtzTab::_buildParameters()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Starts as a valid number, so the step check passes before the user has typed anything.
    _step = new QLineEdit(QStringLiteral("3"));
    _step->setObjectName(QStringLiteral("m7pStep"));
    line->addWidget(labelledField(Glyph::gauge, &T::m7pSpeed, _host.speedField, &T::m7pSpeedHint, row), 1);
    line->addWidget(labelledField(Glyph::gamepad, &T::m7pStep, _step, &T::m7pStepHint, row), 1);
    return row;
}

QWidget* PtzTab::_buildDPad()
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

    // Both read-outs start as a number, so a step pressed before the first reply has something to
    // count from: with step 3, left then asks for 3.00.
    _horizontal = new QLineEdit(QStringLiteral("0"));
    _horizontal->setObjectName(QStringLiteral("m7pHorizontal"));
    _vertical = new QLineEdit(QStringLiteral("0"));
    _vertical->setObjectName(QStringLiteral("m7pVertical"));
    readOut(&T::m7pHorizontal, _horizontal, _dPad)->move(0, 0);
    readOut(&T::m7pVertical, _vertical, _dPad)->move(kDPadWidth - kReadOutWidth, 0);

    auto* cross = new QWidget(_dPad);
    // The cross starts at 30, 20 and so overlaps the left read-out, which is 90 by 60, but only
    // with an empty corner: in the pad's coordinates the up arrow begins at 110 across and the
    // left arrow at 90 down. Keep that gap when moving either.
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
    // A radius of half the side turns the square button into a circle.
    _centre->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: %2px;"
                                          " font-size: 11px; }")
                               .arg(kBrand)
                               .arg(kCentreSide / 2));

    const std::pair<QPushButton*, ptz::PtzDirection> directions[] = {{_up, ptz::PtzDirection::up},
                                                                    {_down, ptz::PtzDirection::down},
                                                                    {_left, ptz::PtzDirection::left},
                                                                    {_right, ptz::PtzDirection::right}};
    // The init-capture copies the direction, since a structured binding cannot be captured by its
    // plain name before C++20.
    for (const auto& [button, direction] : directions)
        connect(button, &QPushButton::clicked, this, [this, d = direction] { pressDirection(d); });
    connect(_centre, &QPushButton::clicked, this, &PtzTab::pressCentre);
    return holder;
}

QPushButton* PtzTab::directionButton(ptz::PtzDirection direction) const
{
    switch (direction) {
    case ptz::PtzDirection::up:
        return _up;
    case ptz::PtzDirection::down:
        return _down;
    case ptz::PtzDirection::left:
        return _left;
    case ptz::PtzDirection::right:
        break;
    }
    return _right;
}

QLineEdit* PtzTab::_angleField(int motorId) const
{
    // An id other than the tilt motor's gets the horizontal read-out.
    return motorId == ptz::kTiltMotor ? _vertical : _horizontal;
}

void PtzTab::_toast(const QString& text, ToastKind kind)
{
    showToast(this, text, _services.clock(), kind);
}

// Brings the next reading forward. While a read runs this does nothing, and while the tab is not
// the current one it only starts the interval anew.
void PtzTab::updateMotorAngle()
{
    _loop->turn();
}

// The M9 set: moves go out without a look at the available motors, the return uses a fixed speed,
// the zero point is set without a dialog, and an unreadable angle counts as a refused move, not a
// failed one. The zero point still takes its motors from the host's list.
PtzTab::Rules PtzTab::m9Rules()
{
    Rules rules;
    rules.checksMotors = false;
    rules.returnSpeed = kM9ReturnSpeed;
    rules.asksZeroPointMotors = false;
    rules.missingAngleIsRefusal = true;
    return rules;
}

// Checks the step, then the speed, then the motor; the first one that fails shows its own toast
// and nothing is sent.
void PtzTab::pressDirection(ptz::PtzDirection direction)
{
    const auto& t = l10n::AppL10n::of();
    const auto step = ptz::stepFromText(_step->text());
    if (!step) {
        _toast(t.m7pStepError(), ToastKind::failure);
        return;
    }
    const auto speed = ptz::positiveNumber(_host.speedField->text());
    if (!speed) {
        _toast(t.m7pSpeedError(), ToastKind::failure);
        return;
    }
    const ptz::DirectionMotor motor = ptz::directionMotor(direction);
    if (_host.rules.checksMotors && !_host.availableMotors().contains(motor.motorId)) {
        debugLog(QStringLiteral("设备不支持电机") + QString::number(motor.motorId));
        _toast(t.m7pUnsupported(), ToastKind::failure);
        return;
    }
    // The read-out is taken at the press, not when the request goes out. Right with step 365 at
    // 10.00: the step becomes 5, the sign is -1, and the pan motor is asked to go to 5.00.
    launch(_move(this, _services, motor.motorId, _angleField(motor.motorId)->text(), motor.sign * *step, *speed,
                 _host.rules.missingAngleIsRefusal),
           QStringLiteral("move motor"));
}

// Sends one absolute move and tells three outcomes apart: accepted, refused and failed by an
// exception. The text is passed by value because the coroutine runs on after the press has
// returned. The services must outlive it, as they are used after the wait without a check.
QCoro::Task<> PtzTab::_move(QPointer<PtzTab> self, AppServices& services, int motorId, QString current,
                            double delta, double speed, bool missingAngleIsRefusal)
{
    const auto& t = l10n::AppL10n::of();
    WyApiClient& api = services.instrument();
    try {
        const auto angle = ptz::steppedAngle(current, delta);
        // Stays false when no request is made, so an unreadable angle under missingAngleIsRefusal
        // ends in the refusal toast.
        bool sent = false;
        if (angle) {
            const M7WyApiClient m7(api);
            const WyMoveMotor move{motorId, *angle, speed};
            sent = co_await m7.wyMoveMotor(move);
        } else if (missingAngleIsRefusal) {
            debugLog(motorId == ptz::kTiltMotor ? QStringLiteral("错误：_verticalAngle为空")
                                                : QStringLiteral("错误：_horizontalAngle为空"));
        } else {
            // Caught below, so this is logged and shown as a failed move, and the delayed reading
            // still follows.
            throw std::invalid_argument("the angle read-out is no number: " + current.toStdString());
        }
        if (self) {
            // The read-out shows the angle asked for, outside [0, 360) too, until the next read.
            if (angle)
                self->_angleField(motorId)->setText(ptz::angleText(*angle));
            self->_toast(sent ? t.m7pSend() : t.m7pMoveRefused(), sent ? ToastKind::success : ToastKind::failure);
        }
    } catch (const Cancelled&) {
        // Cancellation leaves the coroutine here: no toast, no picture and no reading follow.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("_onDirectionPressed-failed:") + QString::fromUtf8(e.what()));
        if (self)
            self->_toast(t.m7pMoveFailed(), ToastKind::failure);
    }
    // Reached after an accepted, a refused and a failed move alike. The delayed call hangs on the
    // RPC client, not on the tab, so the picture is still fetched when the tab has gone and only
    // the angle reading is skipped.
    services.clock().schedule(kMovePictureDelayMs, &api, [&api, self] {
        launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture"));
        if (self)
            self->updateMotorAngle();
    });
}

void PtzTab::pressCentre()
{
    const auto& t = l10n::AppL10n::of();
    _toast(t.m7pReturning(), ToastKind::text);
    // A fixed return speed wins, and the field is then not parsed at all, so its text may be empty
    // or invalid.
    const auto speed = _host.rules.returnSpeed ? _host.rules.returnSpeed
                                               : ptz::positiveNumber(_host.speedField->text());
    if (!speed) {
        _toast(t.m7pSpeedError(), ToastKind::failure);
        return;
    }
    // Without the motor check both motors are sent home, whatever the host lists as available.
    const QList<int> motors = _host.rules.checksMotors ? _host.availableMotors()
                                                       : QList<int>{ptz::kTiltMotor, ptz::kPanMotor};
    launch(_returnToZero(this, _services, motors, *speed), QStringLiteral("return to zero"));
}

// Sends the given motors to angle 0 through moveMotorPair() and reports one result for the pair.
// The tab may go at any time during the wait, so each use of a read-out or toast tests it again.
QCoro::Task<> PtzTab::_returnToZero(QPointer<PtzTab> self, AppServices& services, QList<int> motors,
                                      double speed)
{
    const auto& t = l10n::AppL10n::of();
    WyApiClient& api = services.instrument();
    // A motor the model lacks counts as returned.
    bool tilted = !motors.contains(ptz::kTiltMotor);
    // These start values count when moveMotorPair() throws: with motor 1 alone, tilted is then
    // still false and panned true, and the log shows which motor was outstanding.
    bool panned = !motors.contains(ptz::kPanMotor);
    try {
        // The tilt read-out shows home before the pan goes.
        std::function<void()> tiltHome = [self] {
            if (self)
                self->_vertical->setText(QStringLiteral("0"));
        };
        const MotorPairResult moved = co_await moveMotorPair(api, 0, 0, speed, motors, std::move(tiltHome));
        tilted = moved.tilted;
        panned = moved.panned;
        if (self && motors.contains(ptz::kPanMotor))
            self->_horizontal->setText(QStringLiteral("0"));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("回到参考零点失败:motor1=") + boolText(tilted) + QStringLiteral(",motor2=") +
                 boolText(panned) + QStringLiteral("，") + QString::fromUtf8(e.what()));
        if (self)
            self->_toast(t.m7pReturnError(), ToastKind::failure);
    }
    // One motor that did not return is enough to report the whole return as refused.
    const bool returned = tilted && panned;
    if (self)
        self->_toast(returned ? t.m7pReturned() : t.m7pReturnRefused(),
                     returned ? ToastKind::success : ToastKind::failure);
    // Asked for without the delay that follows a single step, and the picture even when the tab
    // has gone.
    launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture"));
    if (self)
        self->updateMotorAngle();
}

// Returns the dialog when the rules ask for one, otherwise null after sending for all available
// motors. Null does not tell whether a request went out, since an empty motor list gives it too.
PopupWrap* PtzTab::setZeroPoint()
{
    if (_host.rules.asksZeroPointMotors)
        return _askZeroPointMotors();
    QList<int> motors = _host.availableMotors();
    // Ascending, as the dialog's answer is too, so the request does not depend on the order in
    // which the host lists the motors.
    std::sort(motors.begin(), motors.end());
    if (motors.isEmpty()) {
        // An empty motor list would ask the instrument for nothing it could confirm.
        debugLog(QStringLiteral("设置参考0点: 没有电机"));
        _toast(l10n::AppL10n::of().m7pZeroPointFailed(), ToastKind::failure);
        return nullptr;
    }
    launch(_sendZeroPoint(this, _services, motors), QStringLiteral("zero point"));
    return nullptr;
}

// Offers one box per available motor, all checked at first, and returns the open dialog. Nothing
// is sent from here: the request starts in the confirm handler, and closing the dialog another way
// leaves the zero point alone.
PopupWrap* PtzTab::_askZeroPointMotors()
{
    const auto& t = l10n::AppL10n::of();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 0);
    auto* question = plainLabel(&l10n::AppL10n::m7pZeroPointQuestion, body);
    question->setWordWrap(true);
    column->addWidget(question);
    QList<QPair<QCheckBox*, int>> rows;
    for (int motor : _host.availableMotors()) {
        auto* box = new QCheckBox(body);
        // An id other than the tilt motor's is labelled as the horizontal one, the same split as
        // in _angleField().
        l10n::liveText(box, &QCheckBox::setText, motor == ptz::kTiltMotor ? &T::m7pVertical : &T::m7pHorizontal);
        box->setObjectName(QStringLiteral("m7pZeroMotor%1").arg(motor));
        box->setChecked(true);
        column->addWidget(box);
        rows.append({box, motor});
    }
    QPointer<PtzTab> self(this);
    AppServices* services = &_services;
    auto* popup = new PopupWrap(t.m7pSetZeroPoint(), body, kDialogWidth, [body, rows, self, services] {
        // The boxes are children of the body, so their state must be read before closePopup()
        // takes the dialog down.
        QList<int> ids;
        for (const auto& [box, motor] : rows) {
            if (box->isChecked())
                ids.append(motor);
        }
        std::sort(ids.begin(), ids.end());
        // Closing deletes this lambda: what the answer needs is copied first.
        const QPointer<PtzTab> tab = self;
        AppServices& run = *services;
        closePopup(body);
        // The button is disabled while no box is checked, and this test keeps an empty list from
        // being sent if the handler runs anyway. With the tab gone the answer is dropped, whereas
        // a request already launched would go on.
        if (ids.isEmpty() || !tab)
            return;
        launch(_sendZeroPoint(tab, run, ids), QStringLiteral("zero point"));
    });
    popup->setObjectName(QStringLiteral("m7pZeroPointDialog"));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &T::m7pSetZeroPoint);
    l10n::liveText(popup->cancelButton(), &QPushButton::setText, &T::cancel);
    QPushButton* confirm = popup->confirmButton();
    l10n::liveText(confirm, &QPushButton::setText, &T::confirm);
    // Confirm is enabled while at least one box is checked: with two motors, clearing one box
    // leaves it enabled and clearing both disables it.
    auto refresh = [rows, confirm] {
        confirm->setEnabled(
            std::any_of(rows.begin(), rows.end(), [](const auto& row) { return row.first->isChecked(); }));
    };
    // The button is the context object, so these connections end with it and the lambda cannot run
    // on a deleted button.
    for (const auto& row : rows)
        connect(row.first, &QCheckBox::toggled, confirm, refresh);
    // toggled() reports changes only, and the boxes were checked before the connections were made,
    // so the first state is set by hand. With no motor available there is no box, and the button
    // stays disabled.
    refresh();
    showPopup(this, popup);
    return popup;
}

// The ids are passed by value, as the caller's list is gone by the time the reply comes. If the
// tab goes during the wait, the request stands and only the toast and the reading are left out.
QCoro::Task<> PtzTab::_sendZeroPoint(QPointer<PtzTab> self, AppServices& services, QList<int> motorIds)
{
    const auto& t = l10n::AppL10n::of();
    const M7WyApiClient m7(services.instrument());
    const bool done = co_await m7.wySetZeroPointMotor(motorIds);
    if (!self)
        co_return;
    self->_toast(done ? t.m7pZeroPointDone() : t.m7pZeroPointFailed(), done ? ToastKind::success : ToastKind::failure);
    // Asked for after a refusal as well, so the read-outs show what the instrument reports now; a
    // read already under way serves instead.
    self->updateMotorAngle();
}

// Lets one restart run at a time: a press during a running one shows the toast again but sends
// nothing.
void PtzTab::restartMotors()
{
    _toast(l10n::AppL10n::of().m7pRestartRequested(), ToastKind::text);
    if (_restarting)
        return;
    // Set before the launch, because _reboot() clears it and may finish at once; set afterwards,
    // it could stay on and block later presses.
    _restarting = true;
    launch(_reboot(this, _services), QStringLiteral("motor restart"));
}

QCoro::Task<> PtzTab::_reboot(QPointer<PtzTab> self, AppServices& services)
{
    const auto& t = l10n::AppL10n::of();
    const M7WyApiClient m7(services.instrument());
    const bool done = co_await m7.rebootMotor();
    if (!self)
        co_return;
    // Cleared after a refused restart too, so the user can press again.
    self->_restarting = false;
    self->_toast(done ? t.m7pRestartDone() : t.m7pRestartFailed(), done ? ToastKind::success : ToastKind::failure);
}

}  // namespace client
