/*
 * Keeps ticked ids apart from the rows they belong to: listed() filters the targets afresh on each
 * call, and each change of path, point or tick then settles `_all` against that list.
 */
#include "ui/target_manager/widgets/batch_selection.h"

#include "ui/target_manager/m7/m7_target_rules.h"

#include <algorithm>

namespace client {

BatchSelection::BatchSelection(QList<SameObject<Target>> targets, OnNewChoice rule, std::optional<qint64> path,
                               std::optional<qint64> point)
    : _targets(std::move(targets)), _rule(rule), _path(path), _point(point)
{
}

QList<Target> BatchSelection::listed() const
{
    QList<Target> out;
    for (const auto& target : _targets)
        if (m7::onCruiseChoice(*target, _path, _point))
            out.append(*target);
    return out;
}

void BatchSelection::choosePath(qint64 id)
{
    _path = id;
    // The old point was chosen under the old path.
    _point.reset();
    _afterNewChoice();
}

void BatchSelection::choosePoint(qint64 id)
{
    _point = id;
    _afterNewChoice();
}

void BatchSelection::_afterNewChoice()
{
    if (_rule == OnNewChoice::clearTicks) {
        _ticked.clear();
        _all = false;
        return;
    }
    const QList<Target> shown = listed();
    _ticked.removeIf([&shown](const QString& id) {
        return std::none_of(shown.begin(), shown.end(), [&id](const Target& t) { return t.targetId == id; });
    });
    // "All" can only go off here: with two ticks left it stays for two listed rows and goes for
    // three.
    _all = _all && _ticked.size() == shown.size();
}

void BatchSelection::setAll(bool on)
{
    _all = on;
    _ticked.clear();
    if (on)
        for (const Target& target : listed())
            if (!_ticked.contains(target.targetId))
                _ticked.append(target.targetId);
}

void BatchSelection::setTicked(const QString& targetId, bool on)
{
    if (on && !_ticked.contains(targetId))
        _ticked.append(targetId);
    if (!on)
        _ticked.removeAll(targetId);
    // Ticking the last open row by hand turns "All" on.
    _all = _ticked.size() == listed().size();
}

}  // namespace client
