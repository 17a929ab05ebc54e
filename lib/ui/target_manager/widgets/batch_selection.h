#pragma once

// The ticks of a batch dialog over the targets of its opening: which are listed for
// the chosen cruise path and point (m7::onCruiseChoice), which are ticked, in tick
// order, and whether "All" is on. "All" ticks the listed rows only. What a new path
// or point does to the ticks is the dialog's rule. Holds no widget.

#include "model/target.h"
#include "state/same_object.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace client {

class BatchSelection final {
public:
    enum class OnNewChoice {
        clearTicks,    // every tick and "All" go
        keepListed,    // the ticks of rows still listed stay; "All" stays while they are all
    };

    BatchSelection(QList<SameObject<Target>> targets, OnNewChoice rule, std::optional<qint64> path = std::nullopt,
                   std::optional<qint64> point = std::nullopt);

    // The targets of the opening on the choice, in their order.
    [[nodiscard]] QList<Target> listed() const;
    [[nodiscard]] const QStringList& tickedIds() const { return _ticked; }
    [[nodiscard]] bool all() const { return _all; }
    [[nodiscard]] std::optional<qint64> path() const { return _path; }
    [[nodiscard]] std::optional<qint64> point() const { return _point; }

    // A new path drops the point.
    void choosePath(qint64 id);
    void choosePoint(qint64 id);
    void setAll(bool on);
    void setTicked(const QString& targetId, bool on);

private:
    void _afterNewChoice();

    QList<SameObject<Target>> _targets;
    OnNewChoice _rule;
    std::optional<qint64> _path;
    std::optional<qint64> _point;
    QStringList _ticked;
    bool _all = false;
};

}  // namespace client
