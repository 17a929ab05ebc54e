#pragma once

// The related-entity selector's state: the candidates, the loading flag, the search
// pause and the load counter. Each search change restarts a kDebounceMs pause; the
// load it ends reads the search text at that moment. Loads can overlap; only the
// newest one's result or failure reaches the sheet, older ones are ignored.
// Destroying the model stops its pause; loads in flight then end without effect.

#include "base/clock.h"
#include "model/workorder_draft.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace client {

class WorkorderRefSelectorModel final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 320;

    // The candidates for a keyword (trimmed); what the sheet's scope loads.
    using Loader = std::function<QCoro::Task<QList<WorkorderRefSelection>>(QString keyword)>;
    // The search field's text now.
    using SearchText = std::function<QString()>;
    // A failure of a load: written to the log for every load, then shown only for
    // the newest one of a model that still exists.
    using FailureLog = std::function<void(const std::exception& error)>;
    using ShowFailure = std::function<void(const std::exception& error)>;

    WorkorderRefSelectorModel(Clock& clock, Loader loader, SearchText searchText, FailureLog logFailure,
                              ShowFailure showFailure, QObject* parent = nullptr);

    [[nodiscard]] const QList<WorkorderRefSelection>& candidates() const { return _candidates; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] int loadCount() const { return _loadCounter; }
    [[nodiscard]] bool isSearchPending() const { return _debounce.isActive(); }

    // Every change of the search text (and its clearing).
    void searchChanged();
    // Loads for the search text now.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    Timer _debounce;
    Loader _loader;
    SearchText _searchText;
    FailureLog _logFailure;
    ShowFailure _showFailure;
    int _loadCounter = 0;
    QList<WorkorderRefSelection> _candidates;
    bool _loading = true;
};

}  // namespace client
