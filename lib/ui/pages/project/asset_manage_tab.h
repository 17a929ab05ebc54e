#pragma once

// What the asset management's tabs share: the list frame, the page's inputs (the
// keyword, trimmed and lower-cased, only filters; a reload count other than the last
// one reloads), loads that are numbered so only the newest started replaces the
// rows (the rows already shown stay during a reload), the screens a card opens
// through the screen factory, and a rebuild at a language change.

#include "base/async.h"
#include "services/project/project_info.h"
#include "ui/components/toast.h"
#include "ui/pages/project/asset_manage_list.h"
#include "ui/shell/screen_factory.h"
#include "view_models/office/asset_items.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace client {

class AppServices;
class Clock;
struct WorkorderSaveDraft;

class AssetManageTab : public QWidget {
    Q_OBJECT
public:
    void setInputs(const QString& keyword, int reloadCount);

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] int loadCount() const { return _loadCount; }
    [[nodiscard]] AssetManageList* list() const { return _list; }

    virtual QCoro::Task<> loadData() = 0;

Q_SIGNALS:
    // A load ended (applied or dropped as overtaken).
    void loadEnded();

protected:
    // `loadName` names the tab's loads in the launcher's log.
    AssetManageTab(AppServices& services, ProjectInfo project, QString loadName, QWidget* parent);

    // A load in the background; the first from the tab's own constructor.
    void _startLoad();
    virtual void _rebuild() = 0;
    void changeEvent(QEvent* event) override;
    [[nodiscard]] Clock& _clock() const;

    // "workorder_editor" for a new work order from `draft`.
    QCoro::Task<> _openWorkorderEditor(WorkorderSaveDraft draft);
    // An editor screen; the tab reloads when it ends with true.
    QCoro::Task<> _openEditor(QString screen, shell::ScreenInputs inputs);

    AppServices& _services;
    ProjectInfo _project;
    QString _keyword;
    bool _loading = true;
    int _loadCount = 0;

private:
    QString _loadName;
    int _reloadCount = 0;
    AssetManageList* _list;
};

// The rows of one kind, loaded by _fetch() and drawn a card each.
template <typename Row>
class AssetRowsTab : public AssetManageTab {
public:
    [[nodiscard]] const QList<Row>& rows() const { return _rows; }
    // The rows the keyword lets through.
    [[nodiscard]] virtual QList<Row> filtered() const = 0;

    QCoro::Task<> loadData() override
    {
        const int load = ++_loadCount;
        const LifeGuard guard(this);
        _loading = true;
        _rebuild();
        AssetLoad<Row> result = co_await _fetch();
        if (!guard)
            co_return;
        if (result.failed)
            showToast(this, _failedText(), _clock(), ToastKind::failure);
        if (load == _loadCount) {
            _rows = std::move(result.rows);
            _loading = false;
            _rebuild();
        }
        Q_EMIT loadEnded();
    }

protected:
    using AssetManageTab::AssetManageTab;

    [[nodiscard]] virtual QCoro::Task<AssetLoad<Row>> _fetch() = 0;
    [[nodiscard]] virtual QString _failedText() const = 0;
    // Shown when no row is: `filtering` while a keyword is given.
    [[nodiscard]] virtual QString _emptyText(bool filtering) const = 0;
    [[nodiscard]] virtual QWidget* _buildCard(const Row& row) = 0;

    void _rebuild() override
    {
        if (_loading && _rows.isEmpty()) {
            list()->showLoading();
            return;
        }
        QList<QWidget*> cards;
        for (const Row& row : filtered())
            cards.append(_buildCard(row));
        list()->showCards(cards, _emptyText(!_keyword.isEmpty()));
    }

    QList<Row> _rows;
};

}  // namespace client
