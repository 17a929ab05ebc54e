#pragma once

// The cruise path and point manager of a pan/tilt instrument: a bottom sheet listing
// the instrument's paths with their points and fallback paths, from which the user
// creates paths, adds points and fallbacks, deletes, switches and reorders paths and
// turns the head to a stored point. Every change goes to the instrument at once; the
// sheet then shows what the instrument reports (a reload), except that an accepted
// switch or reorder is patched in place.
//
// Actions are not serialised: only a reload asked for while one runs is dropped.
// Whatever finishes after the sheet closed is dropped too, but for the picture that
// a move asks for 3 s later, which is always requested.
//
// The M9 family's sheet is the same sheet in its plain form (CruiseSheetForm::m9):
// no creating, fallbacks, switching or reordering; paths and their points by id on
// plain cards; deletes and moves at once; a failed load shown as such; toasts on the
// screen while it lives; and only after a refused move, 3 s later, the angle
// reading, camera 0's picture and "Failed".

#include "instrument/rpc/m7/cruise_path.h"

#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace l10n {
class AppL10n;
}

namespace client {

struct GetAvailableCruisePathOptionsResponse;
struct SetTargetCruisePath;
class AppServices;
class Clock;
class CruisePathCard;
class M9CruisePathCard;
class M9CruisePointCard;
class WyApiClient;

// What the families' sheets do differently; the defaults are the M7's.
struct CruiseSheetForm {
    // Create, fallbacks, switches, order arrows and the grouped cards; else the
    // plain cards by id.
    bool managesPaths = true;
    // Asks before a delete and a move.
    bool confirms = true;
    // A failed load shows "Failed" rather than the paths known before.
    bool showsLoadFailure = false;
    // Set: toasts go to this screen while it lives, also once the sheet closed.
    QPointer<QWidget> screen;
    // Set: a move sends both motors whatever the model (moveToCruisePoint); a
    // refused one waits 3 s, calls this (it guards itself), asks for camera 0's
    // picture and only then says "Failed"; an accepted one asks for nothing.
    // Unset: the model's motors, and every move asks for the picture 3 s later.
    std::function<void()> afterFailedMove;

    [[nodiscard]] static CruiseSheetForm m9(QWidget* screen, std::function<void()> afterFailedMove);
};

class ViewPathPopup final : public QFrame {
    Q_OBJECT
public:
    // `speedController` is the opener's speed field, read at each move (20 when it
    // is gone or holds no finite number); `availableMotors`: 1 tilts, 2 pans. The
    // first load starts at once. The services outlive the sheet.
    ViewPathPopup(AppServices& services, QPointer<QLineEdit> speedController, QList<int> availableMotors,
                  CruiseSheetForm form = {}, QWidget* parent = nullptr);

    // Pushes a sheet over the window of `anchor`: at the bottom, 16 above its edge, as
    // tall as it needs up to 0.85 of the window; the backdrop closes it.
    static ViewPathPopup* open(QWidget* anchor, AppServices& services, QPointer<QLineEdit> speedController,
                               QList<int> availableMotors, CruiseSheetForm form = {});

    [[nodiscard]] const QList<CruisePath>& paths() const { return _paths; }
    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] bool loadFailed() const { return _loadFailed; }

    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QToolButton* closeButton() const { return _close; }
    // Null on the plain form.
    [[nodiscard]] QPushButton* createButton() const { return _create; }
    // The ring's text while loading, the empty view's text when there are no paths,
    // "Failed" when the load failed on the plain form; null otherwise.
    [[nodiscard]] QLabel* stateText() const { return _stateText; }
    // The failed view's second line; null otherwise.
    [[nodiscard]] QLabel* stateDetail() const { return _stateDetail; }
    // The cards shown now: primaries, then orphans.
    [[nodiscard]] const QList<CruisePathCard*>& cards() const { return _cards; }
    // The plain form's cards, in the order shown; "Not Points" lines of empty paths.
    [[nodiscard]] const QList<M9CruisePathCard*>& plainPathCards() const { return _plainPaths; }
    [[nodiscard]] const QList<M9CruisePointCard*>& plainPointCards() const { return _plainPoints; }
    [[nodiscard]] const QList<QLabel*>& noPointsLines() const { return _noPointsLines; }

    [[nodiscard]] QSize sizeHint() const override;

private:
    QCoro::Task<> _loadData();
    QCoro::Task<> _createPath();
    QCoro::Task<> _addPoint(int pathId);
    // Reads the instrument's next free ids, places the target where `choose` says,
    // toasts `done` or `failed` and reloads; a failure is logged after `failureLog`.
    using ChoosePlace = std::function<SetTargetCruisePath(const GetAvailableCruisePathOptionsResponse&)>;
    using Text = QString (l10n::AppL10n::*)() const;
    QCoro::Task<> _placeTarget(ChoosePlace choose, Text done, Text failed, QString failureLog);
    void _addFallback(const CruisePath& path);
    QCoro::Task<> _sendFallback(FallbackForRef ref);
    void _showDeletePointDialog(int pathId, int pointId);
    QCoro::Task<> _deletePoint(int pathId, int pointId);
    void _showDeletePathDialog(const CruisePath& path);
    QCoro::Task<> _deletePath(CruisePath path);
    // The plain form's delete: of the point, or without one of the whole path.
    QCoro::Task<> _removeAtOnce(int pathId, std::optional<int> pointId);
    QCoro::Task<> _switchPath(int pathId, bool enabled);
    QCoro::Task<> _swapPathOrder(int a, int b, std::optional<int> primaryPathId = std::nullopt);
    void _moveToPoint(int pathId, const CruisePoint& point);
    QCoro::Task<> _executeMoveToPoint(CruisePoint point);

    void _rebuild();
    [[nodiscard]] QWidget* _buildPathList();
    [[nodiscard]] QWidget* _buildPlainPathList();
    [[nodiscard]] CruisePathCard* _buildPathCard(const CruisePath& path, bool primary, std::function<void()> moveDown,
                                                 std::function<void()> moveUp);
    // Still alive and not closed.
    [[nodiscard]] bool _shown() const { return !_closed; }
    void _toast(const QString& text, bool success);
    // Where the toasts go now; null when nowhere.
    [[nodiscard]] QWidget* _toastAnchor();
    void _reload();

    WyApiClient& _api;
    Clock& _clock;
    QPointer<QLineEdit> _speedController;
    QList<int> _availableMotors;
    CruiseSheetForm _form;
    const bool _toastsOnScreen;  // and none once the screen is gone
    QList<CruisePath> _paths;
    bool _isLoading = false;
    bool _loadFailed = false;
    bool _closed = false;

    QLabel* _title;
    QToolButton* _close;
    QPushButton* _create = nullptr;
    QVBoxLayout* _contentColumn;
    QWidget* _content = nullptr;
    QScrollArea* _scroll = nullptr;
    QLabel* _stateText = nullptr;
    QLabel* _stateDetail = nullptr;
    QList<CruisePathCard*> _cards;
    QList<M9CruisePathCard*> _plainPaths;
    QList<M9CruisePointCard*> _plainPoints;
    QList<QLabel*> _noPointsLines;
};

}  // namespace client
