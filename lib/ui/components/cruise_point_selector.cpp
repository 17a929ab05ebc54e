/*
 * Shows the known cruise paths and points in two dropdowns and passes the user's choices to the
 * host. The first load and a refresh both build a map from the targets, add the instrument's paths
 * and hand it to _setPaths, which counts a new generation and redraws. The redraw compares the
 * host's value with what the paths allow and queues a correction through onChanged where they
 * differ. While _loading is set, no correction goes out and the move stays disabled. The
 * coroutines hold a LifeGuard and test it after their waits, before touching members.
 */
#include "ui/components/cruise_point_selector.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/m7/motor_pair_move.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

#include <exception>

namespace client {
namespace {

constexpr int kIconSize = 18;
constexpr int kRowGap = 12;
constexpr qreal kConfirmWidth = 360;

// Adds the paths of an instrument reply, with both angles of their points, to what the map already
// holds.
void addInstrumentPaths(CruisePointMap& map, const QList<CruisePath>& paths)
{
    for (const auto& path : paths) {
        QList<CruiseAnglePoint> points;
        for (const auto& point : path.cruisePoints)
            points.append(CruiseAnglePoint{point.id, CruiseAngle{point.xAngle, point.yAngle}});
        map.addInstrumentPath(path.id, points);
    }
}

// The ids of `ids` after a "none" item, the chosen one current.
void fillBox(QComboBox* box, const QString& noneText, const QString& prefix, const QList<qint64>& ids,
             std::optional<qint64> current)
{
    // Refilling would otherwise emit index changes to listeners outside the card; the card itself
    // uses activated, which only a user's choice raises.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(noneText);
    // The item looks disabled but can still be chosen, which is how the user clears a selection.
    box->setItemData(0, box->palette().color(QPalette::Disabled, QPalette::Text), Qt::ForegroundRole);
    int index = 0;
    for (qint64 id : ids) {
        box->addItem(prefix + QString::number(id), QVariant::fromValue(id));
        // count() - 1 is the row just added: with ids 4 and 7 and 7 current, index becomes 2. An
        // id that is not in the list leaves index at 0, the "none" row.
        if (current == id)
            index = static_cast<int>(box->count()) - 1;
    }
    box->setCurrentIndex(index);
}

std::optional<qint64> idAt(const QComboBox* box, int index)
{
    // The "none" row carries no user data, so its QVariant is invalid and reads as no choice.
    const QVariant data = box->itemData(index);
    if (!data.isValid())
        return std::nullopt;
    return data.value<qint64>();
}

QLabel* iconLabel(Glyph glyph, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(glyphPixmap(glyph, kIconSize, parent->palette().color(QPalette::Highlight)));
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

QPushButton* smallOutlinedButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid palette(highlight); color: palette(highlight); background: transparent; "
        "border-radius: 4px; padding: 3px 10px; }"
        "QPushButton:disabled { border-color: palette(mid); color: palette(mid); }"));
    return button;
}

}  // namespace

CruisePointSelector::CruisePointSelector(Config config, Sources sources, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _sources(std::move(sources))
{
    setObjectName(QStringLiteral("cruisePointSelector"));
    // A QWidget subclass needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the background and border off the child widgets.
    setStyleSheet(QStringLiteral("QWidget#cruisePointSelector { background: palette(base); border: 1px solid palette(mid); "
                                 "border-radius: 8px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(shadow);

    // One grid, so both rows' dropdowns and buttons line up.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setVerticalSpacing(kRowGap);
    layout->setHorizontalSpacing(8);
    layout->setColumnStretch(2, 1);
    // The widget pointers have no initialiser in the class, so both rows must be built before the
    // connections and _retranslate use them.
    auto row = [&](int at, Glyph glyph, QLabel*& label, QComboBox*& box, QPushButton*& button) {
        layout->addWidget(iconLabel(glyph, this), at, 0);
        label = new QLabel(this);
        layout->addWidget(label, at, 1);
        box = new QComboBox(this);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        layout->addWidget(box, at, 2);
        button = smallOutlinedButton(this);
        layout->addWidget(button, at, 3);
    };
    row(0, Glyph::route, _pathLabel, _pathBox, _refresh);
    row(1, Glyph::location, _pointLabel, _pointBox, _move);

    connect(_pathBox, &QComboBox::activated, this, [this](int index) {
        // A new path always clears the point.
        const LifeGuard guard(this);
        // The host may destroy the card inside onChanged, hence the guard. If the host keeps its
        // old value, the redraw puts the dropdown back to it.
        _config.onChanged(CruiseSelectionValue{idAt(_pathBox, index), std::nullopt});
        if (guard)
            _redraw();
    });
    connect(_pointBox, &QComboBox::activated, this, [this](int index) {
        const LifeGuard guard(this);
        // The path comes from what is shown, since the host's raw value may still name a path that
        // the map lacks.
        const CruiseSelectionValue shown = shownCruiseSelection(_paths, _config.value);
        _config.onChanged(CruiseSelectionValue{shown.pathId, idAt(_pointBox, index)});
        if (guard)
            _redraw();
    });
    connect(_refresh, &QPushButton::clicked, this,
            [this] { launch(_refreshNearest(), QStringLiteral("CruisePointSelector.refresh")); });
    connect(_move, &QPushButton::clicked, this, &CruisePointSelector::_confirmMove);

    _retranslate();
    // Sets the loading state before the first redraw, so nothing is corrected early.
    launch(_loadPaths(), QStringLiteral("CruisePointSelector._loadPaths"));
}

// Takes the host's value without calling onChanged from here; a value that does not fit the paths
// is corrected later through the queue.
void CruisePointSelector::setValue(const CruiseSelectionValue& value)
{
    _config.value = value;
    _redraw();
}

void CruisePointSelector::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        _redraw();
    }
    QWidget::changeEvent(event);
}

// Starts from an empty map, so a path that the targets have dropped does not linger from an
// earlier call.
CruisePointMap CruisePointSelector::_targetPaths() const
{
    CruisePointMap map;
    for (const auto& target : _sources.targets.state().targets)
        map.addTarget(*target);
    return map;
}

QCoro::Task<> CruisePointSelector::_loadPaths()
{
    // A load already under way will deliver its own map, so a second call does nothing.
    if (_loading)
        co_return;
    _loading = true;
    _redraw();
    const LifeGuard guard(this);
    CruisePointMap map = _targetPaths();
    WyApiClient& api = _sources.api;
    try {
        const GetCruisePathsResponse reply = co_await M7WyApiClient(api).getCruisePaths();
        if (!guard)
            co_return;
        addInstrumentPaths(map, reply.data);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        // The targets' points are still offered, without angles.
        consolePrint(QStringLiteral("CruisePointSelector._loadPaths error: ") + describeError(failure));
    }
    // A failed request arrives here without a check of its own, so the guard is tested before
    // members are written.
    if (!guard)
        co_return;
    // Must be cleared before _setPaths: its redraw enables the move and queues a correction only
    // when no load is running.
    _loading = false;
    _setPaths(std::move(map));
}

// Replaces the paths and selects the point nearest to the motors' reading. If either request
// fails, the old paths and the selection stay. It leaves _loading alone, so a refresh by itself
// does not disable the move.
QCoro::Task<> CruisePointSelector::_refreshNearest()
{
    const LifeGuard guard(this);
    WyApiClient& api = _sources.api;
    try {
        // Both at once; each is awaited to its end so neither outlives its wait.
        auto pathsTask = M7WyApiClient(api).getCruisePaths();
        auto anglesTask = M7WyApiClient(api).getMotorAngle();
        // Holds the first failure, a cancellation included, until both waits have ended. If both
        // requests fail, the one for the paths is reported.
        std::exception_ptr failure;
        std::optional<GetCruisePathsResponse> paths;
        std::optional<GetMotorAngleResponse> angles;
        try {
            paths = co_await std::move(pathsTask);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            angles = co_await std::move(anglesTask);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!guard)
            co_return;

        // The targets are read after the waits, so the map reflects them as they are now, not as
        // they were at the click.
        CruisePointMap map = _targetPaths();
        addInstrumentPaths(map, paths->data);
        // Passes a copy, because the search below still needs the map. The new paths stay even if
        // the reading turns out to be unusable.
        _setPaths(map);

        const MotorAngles reading{angles->data.motorId1Angle, angles->data.motorId2Angle};
        if (!hasUsableMotorAngle(reading, _config.availableMotors)) {
            showToast(this, l10n::AppL10n::of().cruiseNoMotorAngle(), _sources.clock);
            co_return;
        }
        const auto nearest = nearestCruisePoint(map, reading, _config.availableMotors);
        // The picture is asked for whether or not a nearest point was found. This calls the host's
        // code, so the guard is tested again afterwards.
        if (_sources.requestPicture)
            _sources.requestPicture(_sources.device.state().selectedCameraId);
        if (nearest && guard)
            _config.onChanged(*nearest);
    } catch (const Cancelled&) {
        // Passed on ahead of the general handler, so a cancellation raises no failure toast.
        throw;
    } catch (const std::exception& failure) {
        consolePrint(QStringLiteral("CruisePointSelector.refresh failed: ") + describeError(failure));
        if (guard)
            showToast(this, l10n::AppL10n::of().cruiseRefreshFailed(), _sources.clock, ToastKind::failure);
    }
}

void CruisePointSelector::_confirmMove()
{
    const CruiseSelectionValue shown = shownCruiseSelection(_paths, _config.value);
    if (_loading || !shown.pathId || !shown.pointId)
        return;
    const auto angle = _paths.angle(*shown.pathId, *shown.pointId);
    if (!angle)
        return;
    // Fixed now, so the move goes to the point named in the question even if the selection or
    // paths change while it is open.
    const CruiseAngle target = *angle;

    const l10n::AppL10n& t = l10n::AppL10n::of();
    // These two answer in Chinese in every language.
    const ConfirmRequest ask{t.cruiseMoveConfirmTitle(),
                             t.cruiseMoveConfirmText(QString::number(*shown.pathId), QString::number(*shown.pointId)),
                             t.cruiseMoveConfirmYes(), false, kConfirmWidth, t.cruiseMoveConfirmNo()};
    // The answer may come after the card has gone, so the callback holds a QPointer instead of a
    // bare this.
    const QPointer<CruisePointSelector> self(this);
    ConfirmDialog::ask(this, ask, [self, target] {
        if (self)
            launch(self->_runMove(target), QStringLiteral("CruisePointSelector.move"));
    });
}

QCoro::Task<> CruisePointSelector::_runMove(CruiseAngle angle)
{
    const LifeGuard guard(this);
    // Everything the commands need is copied: once confirmed, both motors are sent
    // even when the card goes meanwhile.
    WyApiClient& api = _sources.api;
    Clock& clock = _sources.clock;
    const QList<int> motors = _config.availableMotors;
    // The field belongs to the host and may be gone, which the QPointer shows as null. Its text is
    // read before the wait, so later edits do not affect a running move.
    const double speed = motorSpeedFromText(_config.speedField ? _config.speedField->text() : QString());
    const MotorPairResult moved = co_await moveMotorPair(api, angle.yAngle, angle.xAngle, speed, motors);
    if (!guard)
        co_return;
    const bool ok = moved.accepted();
    const l10n::AppL10n& t = l10n::AppL10n::of();
    showToast(this, ok ? t.cruiseMoveSuccessful() : t.cruiseMoveFailed(), clock,
              ok ? ToastKind::success : ToastKind::failure);
    if (_config.onMoved) {
        // Copied into the coroutine's frame, because _config goes with the card if that is
        // destroyed while the callback is awaited.
        OnMoved onMoved = _config.onMoved;
        co_await onMoved(ok);
    }
}

void CruisePointSelector::_setPaths(CruisePointMap paths)
{
    _paths = std::move(paths);
    // A new generation lets _correct report the same host value again, now judged against
    // different paths.
    ++_pathsGeneration;
    _redraw();
}

void CruisePointSelector::_redraw()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const CruiseSelectionValue shown = shownCruiseSelection(_paths, _config.value);
    fillBox(_pathBox, t.cruiseLineNotSelected(), t.path(), _paths.sortedPathIds(), shown.pathId);
    fillBox(_pointBox, t.cruisePointNotSelected(), t.pointP(),
            shown.pathId ? _paths.sortedPointIds(*shown.pathId) : QList<qint64>(), shown.pointId);
    // A point known from the targets alone has no angle: it can be picked but not moved to.
    _move->setEnabled(!_loading && shown.pathId && shown.pointId && _paths.angle(*shown.pathId, *shown.pointId));
    if (!_loading && shown != _config.value)
        _queueCorrection();
}

void CruisePointSelector::_queueCorrection()
{
    // Several redraws before the event loop runs again lead to a single correction.
    if (_correctionQueued)
        return;
    _correctionQueued = true;
    // Queued because the redraw may run inside the host's own setValue call. With the card as
    // context object, the call is dropped if the card is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, since onChanged may lead to a redraw that has to queue again, or may
            // destroy the card.
            _correctionQueued = false;
            _correct();
        },
        Qt::QueuedConnection);
}

void CruisePointSelector::_correct()
{
    // The loading state, value and paths are checked anew, as they may have changed since the
    // correction was queued.
    if (_loading)
        return;
    const CruiseSelectionValue shown = shownCruiseSelection(_paths, _config.value);
    if (shown == _config.value)
        return;
    // If the host keeps an unknown path 9 at generation 1, the pair (9, 1) is reported once and
    // then matches. A refresh makes it (9, 2), which is reported again.
    const std::pair<CruiseSelectionValue, int> attempt{_config.value, _pathsGeneration};
    if (_corrected == attempt)
        return;
    // Recorded before the call, because the host may call setValue from inside onChanged.
    _corrected = attempt;
    _config.onChanged(shown);
}

// Covers the fixed texts; the dropdown items get theirs in _redraw, so a language change needs
// both.
void CruisePointSelector::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _pathLabel->setText(t.path());
    _pointLabel->setText(t.points());
    _refresh->setText(t.cruiseRefresh());
    _move->setText(t.cruiseMove());
}

}  // namespace client
