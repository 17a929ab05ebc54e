#pragma once

// A list over a PagingController, model/view: one view of the list's state at a time
// (the first page loading, its error with the screen's text and "Retry", the empty
// state, the rows), and below the rows a spinner while a further page loads or a
// button that asks again after it failed. It asks for the next page by itself while
// it shows, the list may have more and the user is within kAskWithin rows of its end,
// and for the first page as soon as it shows.
//
// Rows are drawn by the item delegate the screen sets on list(); outside texts reach
// it as model data and are drawn as plain text.

#include "view_models/office/paging_controller.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace client {

class Clock;
class PullToRefresh;
class Spinner;

// The rows of a PagingController as an item model; `data` gives a row's value for a
// role.
template <typename Item>
class PagedItemsModel final : public QAbstractListModel {
public:
    using Data = std::function<QVariant(const Item& item, int role)>;

    PagedItemsModel(PagingController<Item>& paging, Data data, QObject* parent = nullptr)
        : QAbstractListModel(parent), _paging(paging), _data(std::move(data))
    {
        connect(&paging, &PagingState::rowsAboutToBeAppended, this,
                [this](int first, int count) { beginInsertRows({}, first, first + count - 1); });
        connect(&paging, &PagingState::rowsAppended, this, [this] { endInsertRows(); });
        connect(&paging, &PagingState::rowsAboutToBeReset, this, [this] { beginResetModel(); });
        connect(&paging, &PagingState::rowsReset, this, [this] { endResetModel(); });
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : _paging.itemCount();
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= _paging.itemCount())
            return {};
        return _data(_paging.itemAt(index.row()), role);
    }

private:
    PagingController<Item>& _paging;
    Data _data;
};

struct PagedListTexts {
    QString firstPageError;  // "Failed to load alarms. Pull down or tap to retry."
    QString empty;           // "No related alarms"
    QString nextPageError;   // empty: the shared "Failed to load more. Tap to retry."
};

class PagedListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAskWithin = 3;
    enum class Shown { firstPageLoading, firstPageError, empty, rows };

    // `model` shows the rows of `paging`; both must outlive the view or be its children.
    PagedListView(PagingState& paging, QAbstractItemModel* model, PagedListTexts texts, Clock* clock,
                  QWidget* parent = nullptr);

    [[nodiscard]] QListView* list() const { return _list; }
    // The rows' widgets that are a `Card`, in row order.
    template <typename Card>
    [[nodiscard]] QList<Card*> rowWidgets() const
    {
        QList<Card*> shown;
        const QAbstractItemModel* model = _list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (auto* card = qobject_cast<Card*>(_list->indexWidget(model->index(row, 0))))
                shown.append(card);
        }
        return shown;
    }
    // Cards on the page's background: no frame, no fill, no sideways scrolling.
    void showAsCards();
    [[nodiscard]] Shown shown() const;
    // Below the rows: the next-page spinner and the next-page error button.
    [[nodiscard]] bool showsNextPageSpinner() const;
    [[nodiscard]] QPushButton* nextPageRetry() const { return _nextRetry; }
    [[nodiscard]] QPushButton* firstPageRetry() const { return _firstRetry; }
    // The empty state's text, for a screen whose text follows a tab.
    void setEmptyText(const QString& text);
    // The screen's texts again, in a new language; the view's own ("Retry") follow by themselves.
    void setTexts(PagedListTexts texts);
    // Pull-to-refresh on the rows, F5 over the view and `button` when given: `reload`
    // runs and the indicator stays until the list was seen loading and then not, or
    // until `capMs` when given; then it closes without a word while the list goes on.
    PullToRefresh* enablePullToRefresh(std::function<void()> reload, Clock& clock, std::optional<qint64> capMs,
                                       QAbstractButton* button = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applyTexts();
    void _sync();
    // Asks for a page, from the event loop, when the view's end is near.
    void _scheduleAsk();
    void _askIfNear();

    PagingState& _paging;
    QStackedWidget* _states;
    QWidget* _loadingState;
    QWidget* _errorState;
    QWidget* _emptyState;
    QWidget* _rowsState;
    PagedListTexts _texts;
    QLabel* _errorText;
    QLabel* _emptyText;
    QListView* _list;
    Spinner* _nextSpinner;
    QPushButton* _nextRetry;
    QPushButton* _firstRetry;
    bool _askQueued = false;
};

}  // namespace client
