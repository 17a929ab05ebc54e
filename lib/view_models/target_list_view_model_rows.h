#pragma once

// What a target list shows, apart from any widget: the camera's targets by search
// text, each with its selection and initialisation progress. TargetListRows follows
// the two holders and derives the rows again only when something it reads changed
// (targets, selection, the three initialisation maps, the camera, the model, the
// search text, or an initialising request reaching 15 s); a picture or any other
// state change leaves them, and rowsChanged() silent. UI thread only.

#include "base/clock.h"
#include "model/target.h"
#include "state/same_object.h"
#include "state/target_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace client {

class TargetBloc;
class WyDeviceBloc;

// The targets of `cameraId` whose model or id contains `search` (case-sensitive; all
// when empty), by id in code-unit order.
[[nodiscard]] QList<SameObject<Target>> visibleTargets(const QList<SameObject<Target>>& targets, qint64 cameraId,
                                                       const QString& search);

// How long a request counts as initialising on the screens, whatever came back.
inline constexpr qint64 kInitializingShownMs = 15000;

enum class InitProgress {
    initializing,        // asked less than 15 s ago
    failed,              // an error is recorded
    initializedThisRun,  // has a reference point and succeeded since the instrument was opened
    initializedEarlier,  // has a reference point
    notInitialized,
};

[[nodiscard]] bool isInitializing(const TargetState& state, const QString& targetId, qint64 nowMs);
// `hasRefPoint` from the target the caller shows.
[[nodiscard]] InitProgress initProgressOf(const TargetState& state, const QString& targetId, bool hasRefPoint,
                                          qint64 nowMs);
// When (epoch ms) the first request still initialising stops counting; none when none does.
[[nodiscard]] std::optional<qint64> nextInitializingEnd(const TargetState& state, qint64 nowMs);

struct TargetListRow {
    SameObject<Target> target;
    bool selected = false;
    InitProgress progress = InitProgress::notInitialized;
    bool succeededThisRun = false;  // initializedTargets holds the id
};

// The rows of `state`'s visible targets at `nowMs`.
[[nodiscard]] QList<TargetListRow> deriveTargetRows(const TargetState& state, qint64 cameraId, const QString& search,
                                                    qint64 nowMs);

class TargetListRows final : public QObject {
    Q_OBJECT
public:
    // Both holders outlive this object or close first; the clock lives for the run.
    TargetListRows(TargetBloc& targets, WyDeviceBloc& device, Clock& clock, QObject* parent = nullptr);

    void setSearchText(const QString& text);
    [[nodiscard]] const QString& searchText() const { return _search; }

    [[nodiscard]] const QList<TargetListRow>& rows() const { return _rows; }
    // Whether the holder has any target at all, on any camera.
    [[nodiscard]] bool hasTargets() const { return _hasTargets; }
    // The attribute set's model, "T8L" without one.
    [[nodiscard]] const QString& model() const { return _inputs.model; }
    // How often the rows were derived, the first time included.
    [[nodiscard]] int derivations() const { return _derivations; }

    // Derives the rows from whatever the holders hold now when that differs.
    void refresh();

signals:
    void rowsChanged();

private:
    struct Inputs {
        QList<SameObject<Target>> targets;
        std::optional<QString> selected;
        QMap<QString, QDateTime> initializing;
        QSet<QString> initialized;
        QMap<QString, QString> errors;
        QSet<QString> runningNow;  // of `initializing`, those under 15 s old
        qint64 cameraId = 0;
        QString model;
        QString search;
        bool operator==(const Inputs&) const = default;
    };

    [[nodiscard]] Inputs _read() const;
    void _derive(Inputs inputs);
    void _armExpiry();

    QPointer<TargetBloc> _targets;
    QPointer<WyDeviceBloc> _device;
    Clock& _clock;
    Timer _expiry;
    QString _search;
    Inputs _inputs;
    QList<TargetListRow> _rows;
    bool _hasTargets = false;
    int _derivations = 0;
};

}  // namespace client
