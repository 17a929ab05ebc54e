/*
 * Lists the targets of the selected camera as cards, filtered by search text and cruise choice,
 * below the controls for choosing a cruise point and moving to it. The target holder's state feeds
 * both the choice boxes and the cards, and card actions go back to that holder or to the editor. A
 * picked path or point is reported to the host, which returns it through `setCruise`. The angles
 * needed for a move come from the instrument instead, and are loaded again when the tab is shown,
 * the choice changes or the path sheet closes.
 */
#include "ui/target_manager/m9/m9_targets_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "model/cruise_point_map.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/toast.h"
#include "ui/target_manager/cruise_path/view_path_popup.h"
#include "ui/target_manager/m7/m7_target_rules.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/widgets/drop_later.h"
#include "ui/target_manager/widgets/target_list_frame.h"
#include "ui/target_manager/widgets/target_list_scroll.h"
#include "view_models/cruise_point_move.h"
#include "view_models/m9_target_list_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace client {
namespace {

// Fixes plain text, so that characters such as angle brackets are not read as markup.
QLabel* plain(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Fills `box` with the "none" entry and one per id; shows `chosen` when it is among
// them, else the "none" entry. Programmatic: `activated` stays silent.
void fillChoice(QComboBox* box, const QString& none, const QList<qint64>& ids, QString (*label)(qint64),
                std::optional<qint64> chosen)
{
    box->clear();
    box->addItem(none, QVariant());
    for (qint64 id : ids)
        box->addItem(label(id), QVariant::fromValue(id));
    // With ids 3 and 5, a choice of 5 is found at index 2; a choice of 7 gives -1 and ends at
    // entry 0.
    const int at = chosen ? box->findData(QVariant::fromValue(*chosen)) : -1;
    box->setCurrentIndex(at > 0 ? at : 0);
}

// The "none" entry carries an invalid variant, which keeps 0 usable as a real id. An index outside
// the box also gives no value.
std::optional<qint64> choiceAt(const QComboBox* box, int index)
{
    const QVariant data = box->itemData(index);
    return data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
}

QString pathLabel(qint64 id)
{
    return l10n::AppL10n::of().m9tPathChoice(QString::number(id));
}

QString pointLabel(qint64 id)
{
    return l10n::AppL10n::of().m9tPointChoice(QString::number(id));
}

const QString kScrollAnimation = QStringLiteral("m9ScrollToEnd");

}  // namespace

M9TargetsTab::M9TargetsTab(DeviceScope scope, Host host, CruiseChoice cruise, QWidget* parent)
    : QScrollArea(parent),
      _scope(scope),
      _host(std::move(host)),
      _cruise(cruise),
      _cameraId(scope.device.state().selectedCameraId)
{
    QWidget* content = nullptr;
    QVBoxLayout* column = setUpTargetList(this, QStringLiteral("m9TargetsTab"), content);

    _cruiseManagement = new QPushButton(content);
    _cruiseManagement->setObjectName(QStringLiteral("m9CruiseManagement"));
    l10n::liveText(_cruiseManagement, &QPushButton::setText, &l10n::AppL10n::m7mCruiseManagement);
    _cruiseManagement->setIcon(glyphIcon(Glyph::route, 18, palette().color(QPalette::Highlight)));
    _cruiseManagement->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(22,119,255,30); color: palette(highlight); border: none; "
        "border-radius: 8px; padding: 8px; }"));
    column->addWidget(_cruiseManagement);
    connect(_cruiseManagement, &QPushButton::clicked, this, &M9TargetsTab::viewPath);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("m9CruiseCard"));
    card->setStyleSheet(QStringLiteral("#m9CruiseCard { background: palette(base); border: 1px solid palette(mid); "
                                       "border-radius: 8px; }"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 8, 12, 8);
    auto* lineLabel = plain(card);
    l10n::liveText(lineLabel, &QLabel::setText, &l10n::AppL10n::m9tCruiseLine);
    grid->addWidget(lineLabel, 0, 0);
    _pathChoice = new QComboBox(card);
    _pathChoice->setObjectName(QStringLiteral("m9PathChoice"));
    grid->addWidget(_pathChoice, 0, 1, 1, 2);
    auto* pointLabelText = plain(card);
    l10n::liveText(pointLabelText, &QLabel::setText, &l10n::AppL10n::m9tPointLabel);
    grid->addWidget(pointLabelText, 1, 0);
    _pointChoice = new QComboBox(card);
    _pointChoice->setObjectName(QStringLiteral("m9PointChoice"));
    grid->addWidget(_pointChoice, 1, 1);
    _move = new QPushButton(card);
    _move->setObjectName(QStringLiteral("m9CruiseMove"));
    l10n::liveText(_move, &QPushButton::setText, &l10n::AppL10n::cruiseMove);
    grid->addWidget(_move, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(card);
    // `activated` reports the user's picks alone. `currentIndexChanged` would also fire while the
    // boxes are refilled and send those changes to the host as if they were picks.
    connect(_pathChoice, &QComboBox::activated, this, &M9TargetsTab::_choosePath);
    connect(_pointChoice, &QComboBox::activated, this, &M9TargetsTab::_choosePoint);
    connect(_move, &QPushButton::clicked, this,
            [this] { launch(_moveToChosenPoint(), QStringLiteral("M9TargetsTab move")); });

    _search = addTargetSearch(column, content, QStringLiteral("m9Search"));
    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuildCards(); });

    _empty = new QWidget(content);
    _empty->setObjectName(QStringLiteral("m9Empty"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    const QColor grey = palette().color(QPalette::PlaceholderText);
    emptyColumn->addWidget(glyphLabel(Glyph::radar, 40, grey, _empty), 0, Qt::AlignHCenter);
    auto* note = plain(_empty);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
    l10n::liveText(note, &QLabel::setText, &l10n::AppL10n::m7mNoTarget);
    emptyColumn->addWidget(note, 0, Qt::AlignHCenter);
    column->addWidget(_empty);

    _cardColumn = addCardColumn(column);
    // `_rebuildCards` uses `widget()` as the parent of new cards, so the content is set before the
    // connections that trigger it.
    setWidget(content);

    // The choices are drawn from the targets' own cruise data, so an edited target can change the
    // boxes as well as the cards.
    connect(&scope.targets, &TargetBloc::stateChanged, this, [this] {
        _rebuildChoices();
        _rebuildCards();
    });
    // Device states arrive for many reasons; the cards depend on the selected camera, so the rest
    // are skipped.
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, [this](const WyDeviceState& state) {
        if (state.selectedCameraId == _cameraId)
            return;
        _cameraId = state.selectedCameraId;
        _rebuildCards();
    });
    // Built in the language of the moment.
    l10n::followLanguage(this, [this] {
        _rebuildChoices();
        _rebuildCards();
    });
    // No paths are loaded yet, so this leaves Move disabled until a load succeeds.
    _updateMove();
}

// Just builds the value from its arguments; nothing is sent to the target holder here.
Target M9TargetsTab::newTarget(const QString& id, qint64 cameraId)
{
    Target target = Target::create(id, DisplayRect{295, 215, 345, 265}, id);
    target.cameraId = cameraId;
    target.targetModel = QStringLiteral("J240");
    target.actualMeasureDistance = 50.0;
    target.heightDiff = 0.0;
    target.skipMeasurement = false;
    target.basePoint = false;
    target.selfAdaption = false;
    return target;
}

void M9TargetsTab::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    _fetchPaths();
}

void M9TargetsTab::setCruise(const CruiseChoice& cruise)
{
    // An unchanged choice costs neither a rebuild nor a request to the instrument.
    if (cruise == _cruise)
        return;
    // Set before the rebuilds, which read `_cruise` for the shown entries and the filter.
    _cruise = cruise;
    _rebuildChoices();
    _rebuildCards();
    _fetchPaths();
}

void M9TargetsTab::_choosePath(int index)
{
    // Points belong to a path, so a new path drops the point: from path 2, point 5, picking path 3
    // gives path 3 without a point. `_cruise` stays as it is until the host calls `setCruise`.
    const CruiseChoice next{choiceAt(_pathChoice, index), std::nullopt};
    if (_host.onCruiseChanged)
        _host.onCruiseChanged(next);
}

void M9TargetsTab::_choosePoint(int index)
{
    const CruiseChoice next{_cruise.path, choiceAt(_pointChoice, index)};
    if (_host.onCruiseChanged)
        _host.onCruiseChanged(next);
}

void M9TargetsTab::_fetchPaths()
{
    launch(_loadPaths(), QStringLiteral("M9TargetsTab cruise paths"));
}

QCoro::Task<> M9TargetsTab::_loadPaths()
{
    // Numbers the loads, so that an overtaken answer is dropped: if load 2 starts while load 1
    // waits, load 1 returns to find 2 instead of its own 1 and leaves the fields alone.
    const int generation = ++_pathsGeneration;
    // Cleared before the request, so Move cannot use points from an earlier answer meanwhile.
    _paths.reset();
    _pathsLoading = true;
    _updateMove();
    // The tab may be destroyed while the coroutine waits; the guard tells afterwards.
    const LifeGuard guard(this);
    WyApiClient& api = _scope.services.instrument();
    std::optional<QList<CruisePath>> paths;
    try {
        paths = (co_await M7WyApiClient(api).getCruisePaths()).data;
    } catch (const Cancelled&) {
        // Passed on, so a cancellation ends the coroutine here and does not count as a failed
        // load.
        throw;
    } catch (const std::exception& failure) {
        // Only "Move" stays disabled.
        debugLog(QStringLiteral("getCruisePaths failed: ") + describeError(failure));
    }
    // The guard is tested first, because the generation is a member and may not be read once the
    // tab is gone.
    if (!guard || generation != _pathsGeneration)
        co_return;
    _paths = std::move(paths);
    _pathsLoading = false;
    _updateMove();
}

void M9TargetsTab::_updateMove()
{
    // Needs both a loaded list and a choice that resolves to a point in it.
    _move->setEnabled(_paths && m9::cruisePointOf(*_paths, _cruise.path, _cruise.point).has_value());
}

QCoro::Task<> M9TargetsTab::_moveToChosenPoint()
{
    if (!_paths)
        co_return;
    // Holds a copy of the point, so a reload that clears `_paths` during the move does not affect
    // it.
    const std::optional<CruisePoint> point = m9::cruisePointOf(*_paths, _cruise.path, _cruise.point);
    if (!point)
        co_return;
    const LifeGuard guard(this);
    AppServices& services = _scope.services;
    // The speed is read once, at the start of the move; without a field an empty text is
    // converted.
    const double speed = motorSpeedFromText(_host.speedField ? _host.speedField->text() : QString());
    const CruiseAngle angle{point->xAngle, point->yAngle};
    const bool moved =
        co_await moveToCruisePoint(services.instrument(), services.clock(), angle, speed, _host.readAngles);
    // The move can outlast the tab, and then no toast is shown. A move that returns false shows
    // none here either.
    if (moved && guard)
        showToast(this, l10n::AppL10n::of().cruiseMoveSuccessful(), services.clock(), ToastKind::success);
}

void M9TargetsTab::viewPath()
{
    // Anchors the sheet to the whole screen while that exists, else to this tab.
    QWidget* anchor = _host.screen ? _host.screen.data() : this;
    const CruiseSheetForm form = CruiseSheetForm::m9(_host.screen, _host.readAngles);
    ViewPathPopup* sheet = ViewPathPopup::open(anchor, _scope.services, _host.speedField, {1, 2}, form);
    if (!sheet)
        return;
    // Paths may have been changed in the sheet, so they are loaded again when its overlay closes.
    if (ModalOverlay* overlay = ModalOverlay::holding(sheet))
        connect(overlay, &ModalOverlay::closed, this, &M9TargetsTab::_fetchPaths);
}

void M9TargetsTab::_rebuildChoices()
{
    const auto& t = l10n::AppL10n::of();
    // The boxes offer what the targets refer to, not what the instrument lists, so they work
    // before or without a loaded `_paths`.
    const QList<SameObject<Target>>& targets = _scope.targets.state().targets;
    fillChoice(_pathChoice, t.cruiseLineNotSelected(), m9::cruisePathChoices(targets), &pathLabel, _cruise.path);
    fillChoice(_pointChoice, t.cruisePointNotSelected(), m9::cruisePointChoices(targets, _cruise.path), &pointLabel,
               _cruise.point);
    _updateMove();
}

void M9TargetsTab::_rebuildCards()
{
    const TargetState& state = _scope.targets.state();
    const QList<SameObject<Target>> listed =
        m7::listedTargets(state.targets, _cameraId, _search->text(), _cruise.path, _cruise.point);
    // A card's own action can lead to this rebuild, so the old cards go to `dropAllLater` and are
    // not deleted on the spot.
    dropAllLater(_cards);
    M9TargetCard::Actions actions;
    actions.onTap = [this](const Target& t) { _select(t); };
    actions.onReferencePoint = [this](const Target& t) { _toggleReferencePoint(t); };
    actions.onSetting = [this](const Target& t) { _edit(t); };
    actions.onDelete = [this](const Target& t) { _askDelete(t); };
    // Taken once, so all cards of a rebuild measure from the same moment.
    const qint64 now = _scope.services.clock().nowMs();
    for (const auto& target : listed) {
        auto* card = new M9TargetCard(*target, state.selectedTargetId == target->targetId, now, actions, widget());
        _cardColumn->addWidget(card);
        _cards.append(card);
    }
    // The two conditions differ on purpose: with three targets and a search that matches none, the
    // empty note appears and the field stays, so the text can still be cleared.
    _search->setVisible(!state.targets.isEmpty());
    _empty->setVisible(listed.isEmpty());
}

void M9TargetsTab::_select(const Target& target)
{
    debugLog(QStringLiteral("选中标靶: ") + target.targetId);
    // Sends the event and leaves the cards alone; the highlight changes when the holder's new
    // state rebuilds them.
    _scope.targets.add(TargetSelected{target.targetId});
}

void M9TargetsTab::_toggleReferencePoint(const Target& target)
{
    _scope.targets.add(TargetUpdated{target.copyWith({.basePoint = !target.basePoint}), {}, {}});
}

void M9TargetsTab::_askDelete(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    // The question may stay open while the list is rebuilt, so the callback keeps a guarded holder
    // and a copy of the id, not the card's target.
    QPointer<TargetBloc> bloc(&_scope.targets);
    const QString id = target.targetId;
    ConfirmRequest ask{t.m7mDelete(), t.m7mDeleteQuestion(id), t.m7mDelete(), true};
    ConfirmDialog::ask(this, ask, [bloc, id] {
        if (bloc)
            bloc->add(TargetDeleted{id});
    });
}

QString M9TargetsTab::_model() const
{
    const auto& attribute = _scope.device.state().deviceAttribute;
    return attribute ? attribute->model : QString();
}

void M9TargetsTab::_edit(const Target& target)
{
    // `false` marks an existing target; `_create` passes `true` for a new one.
    launch(TargetEditor::open(this, _scope.services, false, target, _scope.targets, _model()),
           QStringLiteral("target editor"));
}

void M9TargetsTab::createTarget(qint64 cameraId)
{
    // The id is worked out from the holder's current targets, while the camera is the caller's and
    // may differ from `_cameraId`.
    const Target draft = newTarget(m9::nextTargetId(_scope.targets.state().targets), cameraId);
    launch(_create(this, _scope.services, _scope.targets, draft, _model()), QStringLiteral("create target"));
}

// Works on its parameters and not on `this`, since the tab may be gone when the editor finishes.
QCoro::Task<> M9TargetsTab::_create(QPointer<M9TargetsTab> self, AppServices& services, TargetBloc& bloc,
                                    Target draft, QString model)
{
    QPointer<TargetBloc> holder(&bloc);
    // Copied before `draft` is moved into the editor, as it is needed afterwards to reveal the
    // target.
    const QString id = draft.targetId;
    co_await TargetEditor::open(self, services, true, std::move(draft), bloc, model);
    if (!self)
        co_return;
    revealCreatedLater(services.clock(), self, kScrollAnimation, kScrollMs, holder, id);
}

void M9TargetsTab::scrollToEnd()
{
    scrollToEndSmoothly(this, kScrollAnimation, kScrollMs);
}

}  // namespace client
