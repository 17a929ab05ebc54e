/*
 * Builds the batch test dialog and carries one run from the ticks to the instrument. Choices go
 * into _selection, and _redraw then draws the rows, the count and the Test button from it, so the
 * selection has to change before the widgets are refreshed. askTest lets the user pick a road,
 * runTest copies the current choices into a Run, and the static coroutine _run works on that copy
 * alone. Because the dialog may close or be destroyed while _run waits for a reply, _run asks a
 * guarded pointer and the _closed flag before it touches the dialog.
 */
#include "ui/target_manager/m7/m7_batch_debug_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/m7/motor_pair_move.h"
#include "instrument/rpc/wy_api_client.h"
#include "instrument/rpc/wy_test_params.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/status_chip.h"
#include "ui/components/toast.h"
#include "ui/target_manager/m7/m7_dialog_frame.h"
#include "ui/target_manager/m7/m7_target_rules.h"
#include "ui/target_manager/widgets/drop_later.h"
#include "ui/target_manager/widgets/plain_label.h"
#include "ui/target_manager/widgets/setting_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <set>

namespace client {
namespace {

// The same camera is named in the test request and asked for the picture afterwards, so the two
// stay in step.
constexpr int kPictureCamera = 0;
const char* const kIdProperty = "cruiseId";
// Each row's check box carries its target id here, as the row title may have a mark in front of
// the id.
const char* const kTargetProperty = "targetId";

// The set hands the ids over sorted and without duplicates: targets on paths 3, 1 and 3 give the
// entries 1 and 3. An id is narrowed to int for its label only; the ids themselves are passed on
// with 64 bits.
void fillBox(QComboBox* box, const std::set<qint64>& ids, std::optional<qint64> shown,
             QString (l10n::AppL10n::*label)(int) const)
{
    const auto& t = l10n::AppL10n::of();
    fillIdBox(box, std::vector<qint64>(ids.begin(), ids.end()), shown,
              [&t, label](qint64 id) { return (t.*label)(static_cast<int>(id)); });
}

}  // namespace

// Member order matters: _selection is built from _inputs, which the class declares before it,
// because the inputs parameter has been moved from by then. Swapping the two declarations would
// make the selection read an object not yet constructed.
M7BatchDebugDialog::M7BatchDebugDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, QWidget* parent)
    : QFrame(parent),
      _services(services),
      _bloc(&bloc),
      _inputs(std::move(inputs)),
      _selection(_inputs.targets, BatchSelection::OnNewChoice::clearTicks, _inputs.initialPathId,
                 _inputs.initialPointId)
{
    const auto& t = l10n::AppL10n::of();
    // The id selector in the style sheet matches this name, so the background and the round
    // corners stay on this frame and do not reach its children.
    setObjectName(QStringLiteral("m7BatchDebugDialog"));
    setStyleSheet(QStringLiteral("#m7BatchDebugDialog { background: palette(base); border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(dialogTitle(t.targetTesting(), this));
    titles->addWidget(plainLabel(t.selectCruiseTarget(), this));
    header->addLayout(titles, 1);
    _closeButton = new QToolButton(this);
    _closeButton->setObjectName(QStringLiteral("m7bClose"));
    _closeButton->setIcon(glyphIcon(Glyph::close, 18, palette().color(QPalette::WindowText)));
    _closeButton->setAutoRaise(true);
    header->addWidget(_closeButton, 0, Qt::AlignTop);
    column->addLayout(header);
    connect(_closeButton, &QToolButton::clicked, this, &M7BatchDebugDialog::_close);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("m7bCruiseCard"));
    card->setStyleSheet(QStringLiteral("#m7bCruiseCard { background: palette(midlight); border-radius: 8px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    auto* cardHeader = new QHBoxLayout;
    auto* routeIcon = new QLabel(card);
    routeIcon->setPixmap(glyphPixmap(Glyph::route, 16, palette().color(QPalette::Highlight)));
    cardHeader->addWidget(routeIcon);
    cardHeader->addWidget(plainLabel(t.m7bCruiseSettings(), card), 1);
    cardColumn->addLayout(cardHeader);
    // Adds one labelled row to the card and returns its box. The placeholder is what the box shows
    // while no entry is chosen.
    auto addRow = [&](const QString& label, const QString& hint) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(label, card));
        auto* box = new QComboBox(card);
        box->setPlaceholderText(hint);
        row->addWidget(box, 1);
        cardColumn->addLayout(row);
        return box;
    };
    _pathBox = addRow(t.paths(), t.pathSelect());
    _pathBox->setObjectName(QStringLiteral("m7bPathBox"));
    _pointBox = addRow(t.points(), t.pointSelect());
    _pointBox->setObjectName(QStringLiteral("m7bPointBox"));
    column->addWidget(card);
    onIdChosen(_pathBox, this, [this](qint64 id) { choosePath(id); });
    onIdChosen(_pointBox, this, [this](qint64 id) { choosePoint(id); });
    // With the dialog as context, Qt drops the connection when the dialog is destroyed; the holder
    // lives on and keeps emitting.
    connect(&bloc, &TargetBloc::stateChanged, this, [this] { _refreshCruiseBoxes(); });

    auto* selection = new QHBoxLayout;
    _allBox = new QCheckBox(t.allChecked(), this);
    _allBox->setObjectName(QStringLiteral("m7bAll"));
    selection->addWidget(_allBox, 1);
    _count = plainLabel(QString(), this);
    _count->setObjectName(QStringLiteral("m7bCount"));
    _count->setStyleSheet(QStringLiteral("background: rgba(22,119,255,36); border-radius: 10px; padding: 2px 8px;"));
    selection->addWidget(_count);
    column->addLayout(selection);
    // clicked is not emitted by setChecked, so _redraw can set this box freely. With toggled, each
    // change made by _redraw would lead back into setAll and overwrite the single ticks.
    connect(_allBox, &QCheckBox::clicked, this, [this](bool on) { setAll(on); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    _listColumn->setSpacing(6);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    _cancel = new QPushButton(t.cancel(), this);
    _cancel->setObjectName(QStringLiteral("m7bCancel"));
    _test = new QPushButton(this);
    _test->setObjectName(QStringLiteral("m7bTest"));
    _test->setDefault(true);
    footer->addWidget(_cancel, 1);
    footer->addWidget(_test, 1);
    column->addLayout(footer);
    connect(_cancel, &QPushButton::clicked, this, &M7BatchDebugDialog::_close);
    connect(_test, &QPushButton::clicked, this, &M7BatchDebugDialog::askTest);

    // These come last because they write to widgets created above; the Test button, for one, has
    // no text until _redraw gives it the count.
    _refreshCruiseBoxes();
    _redraw();
}

// The dialog is made without a parent and handed to the overlay. The false keeps a tap beside it
// from closing it, so the user leaves through the close button, Cancel or a run.
M7BatchDebugDialog* M7BatchDebugDialog::open(QWidget* anchor, AppServices& services, TargetBloc& bloc, Inputs inputs)
{
    auto* dialog = new M7BatchDebugDialog(services, bloc, std::move(inputs));
    m7::openDialog(anchor, dialog, false);
    return dialog;
}

QList<Target> M7BatchDebugDialog::filteredTargets() const
{
    return _selection.listed();
}

// The selection changes first, as both refreshes read it. The point box is filled again too,
// because the points on offer are those of the chosen path.
void M7BatchDebugDialog::choosePath(qint64 id)
{
    _selection.choosePath(id);
    _refreshCruiseBoxes();
    _redraw();
}

// The rows need a redraw even if the same targets stay listed: the ticks and the transfer mark
// both depend on the point.
void M7BatchDebugDialog::choosePoint(qint64 id)
{
    _selection.choosePoint(id);
    _refreshCruiseBoxes();
    _redraw();
}

void M7BatchDebugDialog::setAll(bool on)
{
    _selection.setAll(on);
    _redraw();
}

void M7BatchDebugDialog::setTicked(const QString& targetId, bool on)
{
    _selection.setTicked(targetId, on);
    _redraw();
}

void M7BatchDebugDialog::askTest()
{
    const auto& t = l10n::AppL10n::of();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    column->setSpacing(10);
    auto* text = plainLabel(t.m7bMoveQuestion(), body);
    text->setObjectName(QStringLiteral("confirmText"));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(6);
    // The popup's buttons may be pressed when the dialog is already gone; the guarded pointer is
    // null then and no run starts.
    QPointer<M7BatchDebugDialog> self(this);
    auto addButton = [&](const QString& label, const char* name, std::optional<Road> road) {
        auto* button = new QPushButton(label, body);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        // An empty road compares unequal to afterMoving, so Cancel gets the light look along with
        // the direct road.
        button->setProperty("kind", road == Road::afterMoving ? QStringLiteral("primary") : QStringLiteral("light"));
        column->addWidget(button);
        connect(button, &QPushButton::clicked, body, [body, self, road] {
            closePopup(body);
            if (road && self)
                self->runTest(*road);
        });
        return button;
    };
    addButton(t.cancel(), "m7bAskCancel", std::nullopt);
    addButton(t.m7bDebugDirectly(), "m7bDebugDirectly", Road::direct);
    addButton(t.m7bDebugAfterMoving(), "m7bDebugAfterMoving", Road::afterMoving)->setDefault(true);
    showPopup(this, new PopupWrap(t.test(), body, 360));
}

// Takes a snapshot, so that later clicks in the dialog do not change a run under way. It does not
// check for a point or for ticks itself: the Test button is enabled only when both exist, and a
// direct caller has to see to that on its own.
void M7BatchDebugDialog::runTest(Road road)
{
    Run run{road, _selection.path(), _selection.point(), {}};
    // Walking the list and not the ticks keeps list order: with A, B, C listed and B ticked before
    // A, the run gets A, B. A ticked id that is not listed adds nothing.
    for (const Target& t : filteredTargets())
        if (_selection.tickedIds().contains(t.targetId))
            run.targets.append(t);
    launch(_run(QPointer<M7BatchDebugDialog>(this), _services, _inputs.availableMotors, std::move(run)),
           QStringLiteral("batch test"));
}

// Static, because the coroutine can outlive the dialog and a member function would hold a bare
// this across each co_await. The path, the point, the targets and the motors are copies in the
// coroutine; services is a reference and must live until the run has ended.
QCoro::Task<> M7BatchDebugDialog::_run(QPointer<M7BatchDebugDialog> self, AppServices& services, QList<int> motors,
                                       Run run)
{
    const auto& t = l10n::AppL10n::of();
    // Ask this anew after each co_await, since the dialog may have closed in between. The pointer
    // alone is not enough: after _close the widget can still exist for a while, and _closed covers
    // that time.
    const auto shown = [&self] { return self && !self->_closed; };
    WyApiClient& api = services.instrument();
    Clock& clock = services.clock();
    if (run.road == Road::afterMoving) {
        const M7WyApiClient m7(api);
        GetCruisePathsResponse paths;
        try {
            // The angles come from the instrument at the time of the run; the targets carry only
            // the ids of their path and point.
            paths = co_await m7.getCruisePaths();
        } catch (const Cancelled&) {
            // A cancelled task must end here as cancelled and not be handled as a failed call, so
            // it is passed on ahead of the general handler.
            throw;
        } catch (const std::exception&) {
            // The exchange has logged itself; nothing is moved or tested.
            co_return;
        }
        // Stays empty if no path or point was chosen, if the path is unknown to the instrument or
        // if the path lacks the point; these cases share one message below. The search ends at the
        // first path with the id, while among points with equal ids the last one wins.
        std::optional<CruisePoint> point;
        for (const CruisePath& path : paths.data) {
            if (!run.pathId || path.id != *run.pathId)
                continue;
            for (const CruisePoint& p : path.cruisePoints)
                if (run.pointId && p.id == *run.pointId)
                    point = p;
            break;
        }
        if (!point) {
            if (shown())
                showToast(self, t.m7bPointNotInitialized(), clock);
            co_return;
        }
        // Closing the dialog does not end the run. The coroutine goes on with its own copy of the
        // targets: it moves the head, waits and then sends the test.
        if (shown())
            self->_close();
        // Both motors are commanded, the second once the first has answered, and
        // both are judged: a refused tilt still turns the head horizontally.
        const MotorPairResult moved = co_await moveMotorPair(api, point->yAngle, point->xAngle, kMoveSpeed, motors);
        // No test is sent after a refused move, as the head may not be at the angles the regions
        // belong to.
        if (!moved.accepted()) {
            if (shown())
                showToast(self, t.m7bFailed(), clock);
            co_return;
        }
        // Waits 5000 ms between the accepted move and the test request. The direct road skips
        // this, as it has moved nothing.
        co_await clock.sleep(kSettleMs);
    }

    WyTestCameraTarget camera;
    camera.cameraId = kPictureCamera;
    for (const Target& target : run.targets) {
        // At its transfer point a target is tested with traRoi, which may be missing; elsewhere
        // with roi, which each target has. The second branch is wrapped in an optional so that
        // both branches have one type, and only the transfer case can come out empty.
        const bool transfer = m7::isTransferAt(target, run.pointId);
        const std::optional<ROI> roi = transfer ? target.traRoi : std::optional<ROI>(target.roi);
        if (!roi) {
            // A target without a region for this point is logged and left out; the remaining ones
            // are still sent.
            debugLog(QStringLiteral("调试转接点失败，id:") + target.targetId + QStringLiteral(",t:") + target.toString());
            continue;
        }
        camera.targets.append(WyTestTarget{target.targetId, *roi});
    }
    // All targets travel in one request under one camera entry: three ticked targets make one
    // entry with three targets, not three requests.
    WyTestParams params;
    params.cameraTargets.append(camera);
    Json request = Json::object();
    request["method"] = "wyTest";
    request["params"] = params.toJson();
    try {
        // The reply is not judged: the instrument reports the run on the live stream.
        (void)co_await api.postRpc(std::move(request));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        if (shown())
            showToast(self, t.m7bFailed(), clock);
        co_return;
    }
    // The road with the move has closed the dialog before this, so only a direct run whose dialog
    // is still open gets past the check to the picture.
    if (!shown())
        co_return;
    self->_close();
    // The callback refers to the client and not to the dialog, which has just been closed. The
    // client therefore has to be alive when the timer fires.
    clock.schedule(kPictureDelayMs, [&api] { launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture")); });
}

// Fills both boxes from the holder's present targets. With path 1 chosen, a target on path 1 with
// point 2 and transition points 3 and 4, and another on path 2 with point 5, the path box offers 1
// and 2 and the point box 2, 3 and 4.
void M7BatchDebugDialog::_refreshCruiseBoxes()
{
    std::set<qint64> paths;
    std::set<qint64> points;
    // The pointer is guarded: if the holder is gone, both boxes are filled from empty sets.
    if (_bloc) {
        for (const auto& target : _bloc->state().targets) {
            if (!target->cruisingPath)
                continue;
            paths.insert(*target->cruisingPath);
            // The path has been recorded by now; points count only for the chosen path, so without
            // a path the point box gets no entries.
            if (!_selection.path() || *target->cruisingPath != *_selection.path())
                continue;
            if (target->cruisingPoint)
                points.insert(*target->cruisingPoint);
            if (target->transitionRelation)
                points.insert(target->transitionRelation->begin(), target->transitionRelation->end());
        }
    }
    fillBox(_pathBox, paths, _selection.path(), &l10n::AppL10n::m7bPathItem);
    fillBox(_pointBox, points, _selection.point(), &l10n::AppL10n::m7bPointItem);
}

// Rows are not updated in place but built anew on each call. A row widget obtained earlier, such
// as a box from rowBoxes, must not be kept across a change of the selection.
void M7BatchDebugDialog::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    const QList<Target> listed = filteredTargets();
    const QStringList& ticked = _selection.tickedIds();
    _allBox->setChecked(_selection.all());
    _count->setText(t.m7bSelectedCount(static_cast<int>(ticked.size()), static_cast<int>(listed.size())));
    _test->setText(t.m7bTestCount(static_cast<int>(ticked.size())));
    // A disabled button says what it waits for.
    const bool hasPoint = _selection.path() && _selection.point();
    _test->setEnabled(!ticked.isEmpty() && hasPoint);
    // The missing point is named before the missing ticks, because choosing a point drops the
    // ticks and so has to be done first.
    _test->setToolTip(!hasPoint          ? t.m7bTestNeedsPoint()
                      : ticked.isEmpty() ? t.m7bTestNeedsTargets()
                                         : QString());

    // A click on a row's box leads here through setTicked while that box is still emitting its
    // signal, so the old rows must not be deleted on the spot.
    dropRowsLater(_listColumn);
    for (const Target& target : listed) {
        const bool on = ticked.contains(target.targetId);
        auto* row = new QFrame(_list);
        row->setObjectName(QStringLiteral("m7bRow"));
        row->setStyleSheet(on ? QStringLiteral("#m7bRow { background: rgba(22,119,255,24); border: 2px solid #1677ff;"
                                                   " border-radius: 8px; }")
                                  : QStringLiteral("#m7bRow { border: 1px solid palette(mid); border-radius: 8px; }"));
        auto* line = new QHBoxLayout(row);
        auto* box = new QCheckBox(row);
        box->setChecked(on);
        box->setProperty(kTargetProperty, target.targetId);
        line->addWidget(box);
        // The id is copied for the click handler, since the list this target belongs to ends with
        // this function. The handler's own parameter is the new state of the box, not the state
        // drawn here.
        const QString id = target.targetId;
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { setTicked(id, on); });
        auto* texts = new QVBoxLayout;
        // A target at its transfer point gets a leading apostrophe, so target 7 reads '7. The
        // title is thus not always the id.
        const QString mark = m7::isTransferAt(target, _selection.point()) ? QStringLiteral("'") : QString();
        auto* title = plainLabel(mark + target.targetId, row);
        title->setObjectName(QStringLiteral("m7bRowTitle"));
        // With its width ignored, a long id is cut off at the row's edge; otherwise it would widen
        // the row and push the chip out of view.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        auto* sub = plainLabel(t.m7bVisionSensor(static_cast<int>(target.cameraId)), row);
        sub->setObjectName(QStringLiteral("m7bRowSubtitle"));
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        // A stored reference point is what makes a target count as initialized. The chip only
        // informs: a target without one can still be ticked and tested.
        const bool initialized = target.refPoint.has_value();
        const QColor ink = initialized ? QColor(0x38, 0x9e, 0x0d) : QColor(0xfa, 0x8c, 0x16);
        StatusChipLook look{glyphIcon(initialized ? Glyph::check : Glyph::info, StatusChip::kIconSize, ink),
                            initialized ? t.initialized() : t.uninitialized(), ink};
        auto* chip = new StatusChip(std::move(look), _services.clock(), row);
        chip->setObjectName(QStringLiteral("m7bRowChip"));
        line->addWidget(chip);
        _listColumn->addWidget(row);
    }
    // Takes up the height left over, so that a few rows stay at the top and do not spread over the
    // whole list.
    _listColumn->addStretch(1);
}

// The flag is set first because closing the overlay may take the dialog with it; nothing of this
// object may be used after that call. Outside an overlay only the flag changes.
void M7BatchDebugDialog::_close()
{
    _closed = true;
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

// Rows are found by the object name _redraw gives them, so a new name there has to be carried over
// to the row getters.
QList<QCheckBox*> M7BatchDebugDialog::rowBoxes() const
{
    QList<QCheckBox*> out;
    for (QFrame* row : _list->findChildren<QFrame*>(QStringLiteral("m7bRow"), Qt::FindDirectChildrenOnly))
        out.append(row->findChild<QCheckBox*>());
    return out;
}

namespace {
// A row without a label of this name is skipped, not reported as an empty text, so positions match
// rowBoxes only while each row has the label.
QStringList rowLabels(const QWidget* list, const QString& name)
{
    QStringList out;
    for (QFrame* row : list->findChildren<QFrame*>(QStringLiteral("m7bRow"), Qt::FindDirectChildrenOnly))
        if (auto* label = row->findChild<QLabel*>(name))
            out << label->text();
    return out;
}
}  // namespace

QStringList M7BatchDebugDialog::rowTitles() const
{
    return rowLabels(_list, QStringLiteral("m7bRowTitle"));
}

QStringList M7BatchDebugDialog::rowSubtitles() const
{
    return rowLabels(_list, QStringLiteral("m7bRowSubtitle"));
}

QStringList M7BatchDebugDialog::rowChips() const
{
    QStringList out;
    for (QFrame* row : _list->findChildren<QFrame*>(QStringLiteral("m7bRow"), Qt::FindDirectChildrenOnly))
        if (auto* chip = row->findChild<StatusChip*>())
            out << chip->look().label;
    return out;
}

}  // namespace client
