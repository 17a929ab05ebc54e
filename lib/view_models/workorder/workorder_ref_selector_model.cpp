/*
 * Runs the candidate search of the selector: a change of the text restarts the pause, and the
 * pause's end launches load(). Overlapping loads are told apart by _loadCounter, which each load
 * raises and compares with its own number once it resumes.
 */
#include "view_models/workorder/workorder_ref_selector_model.h"

#include "base/async.h"

namespace client {

WorkorderRefSelectorModel::WorkorderRefSelectorModel(Clock& clock, Loader loader, SearchText searchText,
                                                     FailureLog logFailure, ShowFailure showFailure, QObject* parent)
    : QObject(parent),
      _debounce(clock),
      _loader(std::move(loader)),
      _searchText(std::move(searchText)),
      _logFailure(std::move(logFailure)),
      _showFailure(std::move(showFailure))
{
}

void WorkorderRefSelectorModel::searchChanged()
{
    _debounce.stop();
    _debounce.start(
        kDebounceMs, [this] { launch(load(), QStringLiteral("load work-order candidates")); }, false);
}

QCoro::Task<> WorkorderRefSelectorModel::load()
{
    const LifeGuard guard(this);
    const int number = ++_loadCounter;
    _loading = true;
    Q_EMIT changed();
    // The loader is copied: the model may go while the load runs.
    const Loader loader = _loader;
    const FailureLog logFailure = _logFailure;
    const QString keyword = _searchText().trimmed();
    try {
        QList<WorkorderRefSelection> found = co_await loader(keyword);
        // If load 1 returns after load 2 has begun, 1 differs from the counter's 2 and its result
        // is dropped; _loading stays true for load 2. The guard comes first, since a destroyed
        // model has no counter to read.
        if (!guard || number != _loadCounter)
            co_return;
        _candidates = std::move(found);
        _loading = false;
        Q_EMIT changed();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // Logging comes before the guard and uses the local copy, so it works without the model.
        logFailure(e);
        if (!guard || number != _loadCounter)
            co_return;
        _loading = false;
        Q_EMIT changed();
        _showFailure(e);
    }
}

}  // namespace client
