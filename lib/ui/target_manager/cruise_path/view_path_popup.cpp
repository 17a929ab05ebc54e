/*
 * Builds the cruise path sheet and runs its requests to the instrument as coroutines. A click on a
 * card comes in through a callback, passes a dialog where the form asks for one, and starts a
 * coroutine with `launch`. After a request the coroutine tests its LifeGuard and then `_shown()`,
 * in that order, before it touches members, and ends in a toast and a reload, or in a patch of
 * `_paths`. The content below the header is drawn by `_rebuild` alone, from `_isLoading`,
 * `_loadFailed` and `_paths`, so a change to these shows only once it is called.
 */
#include "ui/target_manager/cruise_path/view_path_popup.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/m7/motor_pair_move.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/cruise_point_map.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/target_manager/cruise_path/cruise_path_card.h"
#include "ui/target_manager/cruise_path/cruise_path_dialogs.h"
#include "ui/target_manager/cruise_path/cruise_path_groups.h"
#include "ui/target_manager/m9/m9_cruise_cards.h"
#include "view_models/cruise_point_move.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace client {
namespace {

constexpr qreal kMaxHeightShare = 0.85;
constexpr int kBottomMargin = 16;  // a desktop window has no bottom safe inset
constexpr int kCardGap = 8;
constexpr int kRingSide = 32;
constexpr qreal kRingStroke = 3;
constexpr qint64 kPictureDelayMs = 3000;
constexpr int kPictureCamera = 0;

// Stacks the icon over the message and hands the label back through `text`, so that `_rebuild` can
// keep it for the accessor. The view takes over `icon` but has no parent itself; the caller must
// give it one.
QWidget* stateView(QWidget* icon, QLabel*& text, const QString& message)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 24, 0, 24);
    icon->setParent(view);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    text = new QLabel(message, view);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignHCenter);
    text->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return view;
}

// Shows the toast on `anchor` when there is one.
void toastOn(QWidget* anchor, const QString& text, Clock& clock, bool success)
{
    if (anchor)
        showToast(anchor, text, clock, success ? ToastKind::success : ToastKind::failure);
}

}  // namespace

// The screen is held by a QPointer, so the form may outlive it. Passing `afterFailedMove` also
// selects the other way of moving in `_executeMoveToPoint`, not just an extra call at its end.
CruiseSheetForm CruiseSheetForm::m9(QWidget* screen, std::function<void()> afterFailedMove)
{
    CruiseSheetForm form;
    form.managesPaths = false;
    form.confirms = false;
    form.showsLoadFailure = true;
    form.screen = screen;
    form.afterFailedMove = std::move(afterFailedMove);
    return form;
}

// `_toastsOnScreen` is settled once, from the moved-in `_form` and not from the emptied parameter.
// It keeps "a screen was given" apart from "the screen is gone", which a null pointer alone could
// not tell later.
ViewPathPopup::ViewPathPopup(AppServices& services, QPointer<QLineEdit> speedController, QList<int> availableMotors,
                             CruiseSheetForm form, QWidget* parent)
    : QFrame(parent),
      _api(services.instrument()),
      _clock(services.clock()),
      _speedController(std::move(speedController)),
      _availableMotors(std::move(availableMotors)),
      _form(std::move(form)),
      _toastsOnScreen(!_form.screen.isNull())
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("viewPathPopup"));
    // The selector names the object, so the background and the rounded corners do not spread to
    // the child widgets.
    setStyleSheet(QStringLiteral("QFrame#viewPathPopup { background: palette(base); border-top-left-radius: 16px; "
                                 "border-top-right-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(glyphPixmap(Glyph::route, 22, palette().color(QPalette::Highlight)));
    header->addWidget(icon);
    _title = new QLabel(t.cruisePathManagement(), this);
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    header->addWidget(_title, 1);
    _close = new QToolButton(this);
    _close->setAutoRaise(true);
    _close->setIcon(glyphIcon(Glyph::close, 20, palette().color(QPalette::Text)));
    connect(_close, &QToolButton::clicked, this, [this] { closePopup(this); });
    header->addWidget(_close);
    column->addLayout(header);

    // On the plain form `_create` stays null, so code that uses the button has to test it.
    if (_form.managesPaths) {
        _create = new QPushButton(t.cruisePathCreate(), this);
        _create->setCursor(Qt::PointingHandCursor);
        _create->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid palette(highlight); color: palette(highlight); background: transparent; "
            "border-radius: 4px; padding: 3px 10px; }"));
        connect(_create, &QPushButton::clicked, this,
                [this] { launch(_createPath(), QStringLiteral("ViewPathPopup._createPath")); });
        column->addWidget(_create, 0, Qt::AlignLeft);
    }

    // Holds the one widget that `_rebuild` swaps out; the header and the create button above it
    // stay for the sheet's life.
    _contentColumn = new QVBoxLayout;
    _contentColumn->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_contentColumn, 1);

    // Needs `_contentColumn` in place. The load then starts inside this constructor and runs up to
    // its first wait, so the sheet already shows the ring when the constructor returns.
    _rebuild();
    _reload();
}

// The sheet is made without a parent and handed to the overlay. If no overlay comes about, it is
// deleted here and the caller gets null.
ViewPathPopup* ViewPathPopup::open(QWidget* anchor, AppServices& services, QPointer<QLineEdit> speedController,
                                   QList<int> availableMotors, CruiseSheetForm form)
{
    auto* sheet = new ViewPathPopup(services, std::move(speedController), std::move(availableMotors), std::move(form));
    auto place = [](const QSize& area, QWidget* content) {
        // In an area 800 high the limit is 680. A sheet that wants 300 gets y = 800 - 16 - 300 =
        // 484; one that wants 900 is cut to 680 and starts at y = 104.
        const int limit = static_cast<int>(area.height() * kMaxHeightShare);
        const int height = std::min(content->sizeHint().height(), limit);
        return QRect(0, area.height() - kBottomMargin - height, area.width(), height);
    };
    ModalOverlay* overlay = ModalOverlay::open(anchor, sheet, place, true);
    if (!overlay) {
        delete sheet;
        return nullptr;
    }
    const QPointer<ViewPathPopup> self(sheet);
    // The only place that sets `_closed`. The flag is needed beside the life guards because a
    // closed sheet may still exist for a while; a sheet constructed without `open` counts as shown
    // until it is destroyed.
    connect(overlay, &ModalOverlay::closed, sheet, [self] {
        if (self)
            self->_closed = true;
    });
    return sheet;
}

QSize ViewPathPopup::sizeHint() const
{
    QSize hint = QFrame::sizeHint();
    // The list scrolls inside the sheet's limit; below it the sheet takes its whole height.
    if (_scroll && _scroll->widget()) {
        // A QScrollArea caps its own hint, so that share is taken out and the list's full height
        // put in. With a hint of 400, of which the scroll area claims 250, and a list of 600
        // without a frame, the result is 400 - 250 + 600 = 750. The cut to the window's share is
        // left to the placement in `open`.
        const int whole = _scroll->widget()->sizeHint().height() + 2 * _scroll->frameWidth();
        hint.setHeight(hint.height() - _scroll->sizeHint().height() + whole);
    }
    return hint;
}

// Starts the load without waiting for it, so callers go on at once and must not expect fresh
// `_paths` on the next line.
void ViewPathPopup::_reload()
{
    launch(_loadData(), QStringLiteral("ViewPathPopup._loadData"));
}

void ViewPathPopup::_toast(const QString& text, bool success)
{
    toastOn(_toastAnchor(), text, _clock, success);
}

// A form that was given a screen never falls back to the sheet: once that screen is gone the
// result is null, and `toastOn` then shows nothing.
QWidget* ViewPathPopup::_toastAnchor()
{
    if (_toastsOnScreen)
        return _form.screen.data();
    return _shown() ? this : nullptr;
}

QCoro::Task<> ViewPathPopup::_loadData()
{
    // Tested and set before the first wait, so a second call made while the request is out returns
    // here and leaves the running load alone.
    if (_isLoading)
        co_return;
    _isLoading = true;
    _rebuild();
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    bool failed = false;
    try {
        // Both tests follow the wait directly, and the guard comes first: with the sheet
        // destroyed, `_shown()` would read a dead member.
        const GetCruisePathsResponse reply = co_await M7WyApiClient(api).getCruisePaths();
        if (!guard || !_shown())
            co_return;
        // Order matters beyond looks: the plain list is drawn in exactly the order stored here,
        // while the managing form still groups the paths in `_buildPathList`.
        _paths = _form.managesPaths ? sortedCruisePaths(reply.data) : cruisePathsById(reply.data);
        _loadFailed = false;
    } catch (const Cancelled&) {
        // Passed on, so that a cancelled request is neither logged nor shown as a failed load. The
        // other coroutines here treat it the same way.
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("_ViewPathPopupState._loadData-err:") + describeError(failure));
        failed = true;
    }
    if (!guard || !_shown())
        co_return;
    // `_paths` keeps what the last good load brought. The managing form therefore goes on showing
    // those paths, or the empty view if there were none.
    if (failed)
        _loadFailed = true;
    // Must come before the rebuild, which tests `_isLoading` first and would draw the ring again.
    _isLoading = false;
    _rebuild();
}

QCoro::Task<> ViewPathPopup::_createPath()
{
    // A plain function that hands on the task of `_placeTarget`. A new path is asked for as the
    // next free path id with point 0.
    return _placeTarget(
        [](const GetAvailableCruisePathOptionsResponse& options) {
            SetTargetCruisePath params;
            params.cruisingPath = options.data.nextPathId;
            params.cruisingPoint = 0;
            return params;
        },
        &l10n::AppL10n::cruisePathCreated, &l10n::AppL10n::cruisePathCreateFailed, QStringLiteral("创建巡航路径失败: "));
}

QCoro::Task<> ViewPathPopup::_addPoint(int pathId)
{
    // The lambda copies `pathId`, because it runs only after the options have arrived, when this
    // call has long returned.
    return _placeTarget(
        [pathId](const GetAvailableCruisePathOptionsResponse& options) {
            const auto& paths = options.data.paths;
            const auto entry =
                std::find_if(paths.begin(), paths.end(), [&](const AvailableCruisePath& p) { return p.id == pathId; });
            // The throw happens inside the `try` of `_placeTarget`: nothing is sent, the reason is
            // logged and the failure toast appears.
            if (entry == paths.end())
                throw std::runtime_error("no options for path " + std::to_string(pathId));
            SetTargetCruisePath params;
            params.cruisingPath = pathId;
            params.cruisingPoint = entry->nextPointId;
            return params;
        },
        &l10n::AppL10n::cruisePathPointAdded, &l10n::AppL10n::cruisePathPointAddFailed, QStringLiteral("添加点位失败: "));
}

// The parameters are taken by value so that they live in the coroutine's frame across both
// requests. A reference to the callers' temporaries would dangle after the first wait.
QCoro::Task<> ViewPathPopup::_placeTarget(ChoosePlace choose, Text done, Text failed, QString failureLog)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    try {
        const GetAvailableCruisePathOptionsResponse options = co_await M7WyApiClient(api).getAvailableCruisePathOptions();
        const SetTargetCruisePath params = choose(options);
        // An empty optional means success, hence the negated `error` for the toast. The request
        // goes out even if the sheet closed while the options were being read, since nothing up to
        // here touches a member.
        const std::optional<ApiError> error = co_await M7WyApiClient(api).setTargetCruisePath(params);
        if (!guard || !_shown())
            co_return;
        const l10n::AppL10n& t = l10n::AppL10n::of();
        _toast(error ? (t.*failed)() : (t.*done)(), !error);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        debugLog(failureLog + describeError(failure));
        if (guard && _shown())
            _toast((l10n::AppL10n::of().*failed)(), false);
        // An exception ends the action without a reload; an error that the instrument answered
        // with falls through to the one below.
        co_return;
    }
    // Reached only past the guard test in the `try`, so the members may be used here without
    // another one.
    _reload();
}

// The dialog answers later, so its callback holds the sheet weakly and does nothing once it is
// closed or destroyed.
void ViewPathPopup::_addFallback(const CruisePath& path)
{
    const QPointer<ViewPathPopup> self(this);
    showFallbackForDialog(this, path, [self](const FallbackForRef& ref) {
        if (self && self->_shown())
            launch(self->_sendFallback(ref), QStringLiteral("ViewPathPopup._addFallback"));
    });
}

// Runs the same steps as `_placeTarget`, with `fallbackFor` added: a fallback is a new path under
// the next free id that refers to what it stands in for. `ref` is a copy, as the dialog's own may
// be gone after the first wait.
QCoro::Task<> ViewPathPopup::_sendFallback(FallbackForRef ref)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    try {
        const GetAvailableCruisePathOptionsResponse options = co_await M7WyApiClient(api).getAvailableCruisePathOptions();
        SetTargetCruisePath params;
        params.cruisingPath = options.data.nextPathId;
        params.cruisingPoint = 0;
        params.fallbackFor = ref;
        const std::optional<ApiError> error = co_await M7WyApiClient(api).setTargetCruisePath(params);
        if (!guard || !_shown())
            co_return;
        const l10n::AppL10n& t = l10n::AppL10n::of();
        _toast(error ? t.cruisePathFallbackAddFailed() : t.cruisePathFallbackAdded(), !error);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("新增备用路径失败: ") + describeError(failure));
        if (guard && _shown())
            _toast(l10n::AppL10n::of().cruisePathFallbackAddFailed(), false);
        co_return;
    }
    _reload();
}

void ViewPathPopup::_showDeletePointDialog(int pathId, int pointId)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const QPointer<ViewPathPopup> self(this);
    // Only the ids go into the callback, so a reload that replaces `_paths` while the dialog is
    // open does no harm.
    ConfirmRequest ask{t.cruisePathDelete(), t.cruisePathPointOfPath(QString::number(pathId), QString::number(pointId)),
                       t.cruisePathDelete(), true};
    ConfirmDialog::ask(this, ask, [self, pathId, pointId] {
        if (self && self->_shown())
            launch(self->_deletePoint(pathId, pointId), QStringLiteral("ViewPathPopup._deletePoint"));
    });
}

QCoro::Task<> ViewPathPopup::_deletePoint(int pathId, int pointId)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    const RemoveTargetCruisePath removal{pathId, pointId};
    const bool removed = co_await M7WyApiClient(api).removeTargetCruisePath(removal);
    if (!guard || !_shown())
        co_return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // A refused delete is reloaded as well, which brings the list back in line with the
    // instrument.
    _toast(removed ? t.cruisePathPointDeleted() : t.cruisePathPointDeleteFailed(), removed);
    _reload();
}

void ViewPathPopup::_showDeletePathDialog(const CruisePath& path)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const QPointer<ViewPathPopup> self(this);
    ConfirmRequest ask{t.cruisePathDelete(), t.cruisePathDialogPath(QString::number(path.id)), t.cruisePathDelete(), true};
    ConfirmDialog::ask(this, ask, [self, path] {
        if (self && self->_shown())
            launch(self->_deletePath(path), QStringLiteral("ViewPathPopup._deletePath"));
    });
}

// Takes the path by value, since the entry in `_paths` may be replaced while the requests run. The
// ids to remove are collected before the first wait, so the loop needs nothing from the sheet.
QCoro::Task<> ViewPathPopup::_deletePath(CruisePath path)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    // A primary path goes only after all of its fallbacks went, which go first.
    QList<int> removals;
    // A path that is itself a fallback is removed alone. For a primary path 2 with fallbacks 5 and
    // 7 the list becomes 5, 7, 2.
    if (!path.fallbackFor) {
        for (const auto& other : _paths) {
            if (other.fallbackFor && other.fallbackFor->pathId == path.id)
                removals.append(other.id);
        }
    }
    removals.append(path.id);
    bool removed = true;
    // Goes on when the sheet closes midway, using only locals. It stops at the first refusal: if 7
    // is refused, 5 is already gone and 2 is never asked for. The reload then shows that partial
    // result.
    for (int id : removals) {
        const RemoveTargetCruisePath removal{id, std::nullopt};
        removed = co_await M7WyApiClient(api).removeTargetCruisePath(removal);
        if (!removed)
            break;
    }
    if (!guard || !_shown())
        co_return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _toast(removed ? t.cruisePathDeleted() : t.cruisePathDeleteFailed(), removed);
    _reload();
}

// Unlike the confirmed deletes, this one reports its result even after the sheet is gone, so the
// clock and the screen are copied out of the members before the wait.
QCoro::Task<> ViewPathPopup::_removeAtOnce(int pathId, std::optional<int> pointId)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    Clock& clock = _clock;
    const QPointer<QWidget> screen = _form.screen;
    const RemoveTargetCruisePath removal{pathId, pointId};
    const bool removed = co_await M7WyApiClient(api).removeTargetCruisePath(removal);
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Tests whether a point was given, not its value: point 0 still counts as a point.
    const QString text = pointId ? (removed ? t.cruisePathPointDeleted() : t.cruisePathPointDeleteFailed())
                                 : (removed ? t.cruisePathDeleted() : t.cruisePathDeleteFailed());
    // With the sheet destroyed, only the copied screen may be used. A screen that is gone too
    // gives null and no toast.
    toastOn(guard ? _toastAnchor() : screen.data(), text, clock, removed);
    if (guard && _shown())
        _reload();
}

QCoro::Task<> ViewPathPopup::_switchPath(int pathId, bool enabled)
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    QList<SetCruisePathConfigItem> items;
    // The order is left unset, so the request carries the switch alone.
    items.append(SetCruisePathConfigItem{pathId, std::nullopt, enabled});
    bool accepted = false;
    try {
        accepted = co_await M7WyApiClient(api).setCruisePathConfig(items);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        // Falls through with `accepted` still false, so a failed request and a refused one end in
        // the same reload and toast.
        debugLog(QStringLiteral("修改巡航路径运行次序失败: ") + describeError(failure));
    }
    if (!guard || !_shown())
        co_return;
    if (!accepted) {
        _reload();
        _toast(l10n::AppL10n::of().cruisePathRequestFailed(), false);
        co_return;
    }
    // Looks the path up by id after the wait, because a reload in between may have replaced the
    // list and its order.
    for (auto& path : _paths) {
        if (path.id == pathId)
            path.enabled = enabled;
    }
    _rebuild();
}

// `a` and `b` are path ids, not positions. Without `primaryPathId` two primaries are swapped, with
// it two fallbacks of that primary. No result from the helper means no request and no redraw.
QCoro::Task<> ViewPathPopup::_swapPathOrder(int a, int b, std::optional<int> primaryPathId)
{
    const std::optional<QList<CruisePath>> group = swappedCruisePathOrder(_paths, a, b, primaryPathId);
    if (!group)
        co_return;
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    QList<SetCruisePathConfigItem> items;
    // Sends the order of every path in the returned group, not just of the two that were swapped,
    // and leaves their switches unset.
    for (const auto& path : *group)
        items.append(SetCruisePathConfigItem{path.id, path.order, std::nullopt});
    try {
        const bool accepted = co_await M7WyApiClient(api).setCruisePathConfig(items);
        if (!guard || !_shown())
            co_return;
        if (accepted) {
            // Merged into `_paths` as it is now, not as it was when the request went out.
            _paths = withCruisePathsReplaced(_paths, *group);
            _rebuild();
        } else {
            _toast(l10n::AppL10n::of().cruisePathRequestFailed(), false);
            _reload();
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("_ViewPathPopupState._swapPathOrder-err:") + describeError(failure));
        if (guard && _shown())
            _reload();
    }
}

// `point` may refer into a card or a list that is rebuilt before the user answers, so the callback
// keeps a copy.
void ViewPathPopup::_moveToPoint(int pathId, const CruisePoint& point)
{
    if (!_form.confirms) {
        launch(_executeMoveToPoint(point), QStringLiteral("ViewPathPopup._executeMoveToPoint"));
        return;
    }
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const QPointer<ViewPathPopup> self(this);
    ConfirmRequest ask{t.cruiseMove(), t.cruisePathPointOfPath(QString::number(pathId), QString::number(point.id))};
    ConfirmDialog::ask(this, ask, [self, point] {
        if (self && self->_shown())
            launch(self->_executeMoveToPoint(point), QStringLiteral("ViewPathPopup._executeMoveToPoint"));
    });
}

QCoro::Task<> ViewPathPopup::_executeMoveToPoint(CruisePoint point)
{
    const LifeGuard guard(this);
    // Copied: the requests at the end run also when the sheet is gone.
    WyApiClient& api = _api;
    Clock& clock = _clock;
    const QList<int> motors = _availableMotors;
    const QPointer<QWidget> screen = _form.screen;
    const std::function<void()> afterFailedMove = _form.afterFailedMove;
    // Asked anew for each toast, since the sheet or the screen may go while the move runs. The
    // members behind `_toastAnchor` are read only while the guard holds.
    const auto anchor = [&]() -> QWidget* { return guard ? _toastAnchor() : screen.data(); };
    // Read before the first wait, while `_speedController` can still be reached. A field that is
    // gone counts as empty text.
    const double speed = motorSpeedFromText(_speedController ? _speedController->text() : QString());
    const l10n::AppL10n& t = l10n::AppL10n::of();
    try {
        bool moved = false;
        if (afterFailedMove) {
            // Mind the order of the angles: x comes first here, but y comes first in the
            // `moveMotorPair` call below. Both are plain numbers, so a mix-up would compile and
            // turn the wrong axis.
            const CruiseAngle angle{point.xAngle, point.yAngle};
            moved = co_await moveToCruisePoint(api, clock, angle, speed, afterFailedMove);
        } else {
            moved = (co_await moveMotorPair(api, point.yAngle, point.xAngle, speed, motors)).accepted();
        }
        toastOn(anchor(), moved ? t.cruiseMoveSuccessful() : t.cruiseMoveFailed(), clock, moved);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("移动到目标巡航点失败: ") + describeError(failure));
        toastOn(anchor(), t.cruiseMoveFailed(), clock, false);
    }
    // `moveToCruisePoint` has done its own follow-up by now, so the picture below belongs to the
    // other form only.
    if (afterFailedMove)
        co_return;
    // Reached after a refused or failed move as well, and without a guard test: both lines use
    // only the copied locals. A cancelled move has already left through the rethrow.
    co_await clock.sleep(kPictureDelayMs, &api);
    co_await getLatestPicture(api, kPictureCamera);
}

// Throws the old content away and builds one of four views, tested in this order: loading, load
// failed, no paths, list. Every call makes new widgets, so pointers from the accessors are good
// only until the next one.
void ViewPathPopup::_rebuild()
{
    if (_content) {
        // Later: a rebuild may come from a click inside the old content.
        _contentColumn->removeWidget(_content);
        // The deletion waits for the event loop, and until then the old content is still a child
        // of the sheet and would show through.
        _content->hide();
        _content->deleteLater();
    }
    // The old widgets are only scheduled for deletion, so every pointer into them is dropped now;
    // `sizeHint` and the accessors would otherwise reach into discarded content.
    _content = nullptr;
    _scroll = nullptr;
    _stateText = nullptr;
    _stateDetail = nullptr;
    _cards.clear();
    _plainPaths.clear();
    _plainPoints.clear();
    _noPointsLines.clear();

    const l10n::AppL10n& t = l10n::AppL10n::of();
    if (_isLoading) {
        // Still: the sheet holds no timers.
        auto* ring = new Spinner(kRingSide, palette().color(QPalette::Highlight), kRingStroke, nullptr);
        _content = stateView(ring, _stateText, t.cruisePathsLoading());
    } else if (_loadFailed && _form.showsLoadFailure) {
        auto* icon = new QLabel;
        icon->setPixmap(glyphPixmap(Glyph::error, 40, QColor(0xe5, 0x48, 0x4d)));
        _content = stateView(icon, _stateText, t.m9cLoadFailed());
        _stateDetail = new QLabel(t.m9cNetworkError(), _content);
        _stateDetail->setTextFormat(Qt::PlainText);
        _stateDetail->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        // The cast relies on `stateView` giving its view a QVBoxLayout; change the two together.
        static_cast<QVBoxLayout*>(_content->layout())->addWidget(_stateDetail, 0, Qt::AlignHCenter);
    } else if (_paths.isEmpty()) {
        auto* icon = new QLabel;
        icon->setPixmap(glyphPixmap(Glyph::route, 40, palette().color(QPalette::PlaceholderText)));
        _content = stateView(icon, _stateText, t.cruisePathsEmpty());
    } else {
        _scroll = new QScrollArea;
        _scroll->setFrameShape(QFrame::NoFrame);
        // Lets the list follow the width of the viewport, which it must as there is no horizontal
        // scroll bar.
        _scroll->setWidgetResizable(true);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _scroll->setWidget(_form.managesPaths ? _buildPathList() : _buildPlainPathList());
        _content = _scroll;
    }
    _content->setParent(this);
    _contentColumn->addWidget(_content);
    updateGeometry();
    // The new content may want another height, so the overlay places the sheet again. During
    // construction in `open` there is no overlay yet and this is skipped.
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->relayout();
}

QWidget* ViewPathPopup::_buildPathList()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCardGap);
    const QList<CruisePathGroup> groups = groupCruisePaths(_paths);
    // Neighbours are looked up among primaries only. With primaries 1, 3 and 4, path 3 moves up
    // past 1 and down past 4, path 1 gets no way up and path 4 none down; orphans get neither.
    QList<int> primaries;
    for (const auto& group : groups) {
        if (group.primary)
            primaries.append(group.path.id);
    }
    for (const auto& group : groups) {
        std::function<void()> moveUp;
        std::function<void()> moveDown;
        if (group.primary) {
            const qsizetype i = primaries.indexOf(group.path.id);
            const int id = group.path.id;
            if (i >= 1) {
                const int before = primaries[i - 1];
                // Captures ids, because `groups` and `primaries` end with this call while the card
                // keeps the function.
                moveUp = [this, id, before] { launch(_swapPathOrder(id, before), QStringLiteral("ViewPathPopup._swapPathOrder")); };
            }
            if (i < primaries.size() - 1) {
                const int after = primaries[i + 1];
                moveDown = [this, id, after] { launch(_swapPathOrder(id, after), QStringLiteral("ViewPathPopup._swapPathOrder")); };
            }
        }
        CruisePathCard* card = _buildPathCard(group.path, group.primary, std::move(moveDown), std::move(moveUp));
        const QList<CruisePath>& fallbacks = group.fallbackPaths;
        for (qsizetype k = 0; k < fallbacks.size(); ++k) {
            const int id = fallbacks[k].id;
            const int primary = group.path.id;
            std::function<void()> up;
            std::function<void()> down;
            if (k > 0) {
                const int before = fallbacks[k - 1].id;
                // Passing the primary's id keeps the swap among that path's own fallbacks.
                up = [this, id, before, primary] {
                    launch(_swapPathOrder(id, before, primary), QStringLiteral("ViewPathPopup._swapPathOrder"));
                };
            }
            if (k < fallbacks.size() - 1) {
                const int after = fallbacks[k + 1].id;
                down = [this, id, after, primary] {
                    launch(_swapPathOrder(id, after, primary), QStringLiteral("ViewPathPopup._swapPathOrder"));
                };
            }
            card->addFallbackCard(_buildPathCard(fallbacks[k], false, std::move(down), std::move(up)));
        }
        column->addWidget(card);
        // Only the outer cards are listed; fallback cards hang on the card of their primary.
        _cards.append(card);
    }
    column->addStretch(1);
    return list;
}

// Draws each path's card followed by its indented points. The rows get `list` as their parent
// outright, as the `points` layout joins the column only after it is filled.
QWidget* ViewPathPopup::_buildPlainPathList()
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCardGap);
    constexpr int kPointIndent = 24;
    for (const CruisePath& path : _paths) {
        const int pathId = path.id;
        auto* card = new M9CruisePathCard(
            path,
            [this, pathId] { launch(_removeAtOnce(pathId, std::nullopt), QStringLiteral("ViewPathPopup._removePath")); },
            list);
        column->addWidget(card);
        _plainPaths.append(card);
        auto* points = new QVBoxLayout;
        points->setContentsMargins(kPointIndent, 0, 0, 0);
        points->setSpacing(kCardGap / 2);
        const QList<CruisePoint> sorted = sortedCruisePoints(path.cruisePoints);
        if (sorted.isEmpty()) {
            auto* line = new QLabel(l10n::AppL10n::of().cruisePathNoPoints(), list);
            line->setTextFormat(Qt::PlainText);
            line->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
            points->addWidget(line);
            _noPointsLines.append(line);
        }
        for (const CruisePoint& point : sorted) {
            const int pointId = point.id;
            // The row keeps the whole point for a move, which needs its angles, but just the ids
            // for a delete.
            auto* row = new M9CruisePointCard(
                pathId, point, [this, pathId, point] { _moveToPoint(pathId, point); },
                [this, pathId, pointId] {
                    launch(_removeAtOnce(pathId, pointId), QStringLiteral("ViewPathPopup._removePoint"));
                },
                list);
            points->addWidget(row);
            _plainPoints.append(row);
        }
        column->addLayout(points);
    }
    column->addStretch(1);
    return list;
}

// Takes the way down before the way up. Both have the same type, so swapped arguments would
// compile and reverse the arrows.
CruisePathCard* ViewPathPopup::_buildPathCard(const CruisePath& path, bool primary, std::function<void()> moveDown,
                                              std::function<void()> moveUp)
{
    CruisePathCardActions actions;
    actions.moveUp = std::move(moveUp);
    actions.moveDown = std::move(moveDown);
    const int id = path.id;
    actions.switchTo = [this, id](bool enabled) {
        launch(_switchPath(id, enabled), QStringLiteral("ViewPathPopup._switchPath"));
    };
    // Copies the whole path, since `_deletePath` needs `fallbackFor` to decide whether fallbacks
    // go first.
    actions.deletePath = [this, path] { _showDeletePathDialog(path); };
    // On fallback and orphan cards these two stay empty functions, so points and fallbacks are
    // added from a primary's card only.
    if (primary) {
        actions.addFallback = [this, path] { _addFallback(path); };
        actions.addPoint = [this, id] { launch(_addPoint(id), QStringLiteral("ViewPathPopup._addPoint")); };
    }
    actions.movePoint = [this, id](const CruisePoint& point) { _moveToPoint(id, point); };
    actions.deletePoint = [this, id](const CruisePoint& point) { _showDeletePointDialog(id, point.id); };
    return new CruisePathCard(path, primary, _availableMotors, std::move(actions));
}

}  // namespace client
