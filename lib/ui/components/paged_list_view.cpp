/*
 * Shows one of four stacked pages according to the paging state, and asks for further rows as the
 * user nears the end. A change of that state refreshes the widgets through _sync() and queues a
 * check; scrolling, showing and resizing queue the same check. _scheduleAsk() folds a burst of
 * these into one call of _askIfNear(), which decides whether to request a page. The retry buttons
 * go straight to the paging state.
 */
#include "ui/components/paged_list_view.h"

#include "base/l10n/gen/app_l10n.h"
#include "view_models/office/reload_wait.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/spinner.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kSpinnerSide = 32;
constexpr int kIconSide = 48;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Texts are shown literally, so markup in them isn't interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

PagedListView::PagedListView(PagingState& paging, QAbstractItemModel* model, PagedListTexts texts, Clock* clock,
                             QWidget* parent)
    : QWidget(parent), _paging(paging), _texts(std::move(texts))
{
    const QColor ink = palette().color(QPalette::Highlight);
    _states = new QStackedWidget(this);

    _loadingState = new QWidget(_states);
    auto* loading = new QVBoxLayout(_loadingState);
    loading->addStretch(1);
    loading->addWidget(new Spinner(kSpinnerSide, ink, 3, clock, _loadingState), 0, Qt::AlignCenter);
    loading->addStretch(1);

    _errorState = new QWidget(_states);
    auto* error = new QVBoxLayout(_errorState);
    error->addStretch(1);
    _errorText = plainLabel(QString(), _errorState);
    error->addWidget(_errorText);
    _firstRetry = new QPushButton(_errorState);
    _firstRetry->setObjectName(QStringLiteral("pagedFirstRetry"));
    error->addWidget(_firstRetry, 0, Qt::AlignCenter);
    error->addStretch(1);

    _emptyState = new QWidget(_states);
    auto* empty = new QVBoxLayout(_emptyState);
    empty->addStretch(1);
    auto* icon = new QLabel(_emptyState);
    icon->setPixmap(glyphPixmap(Glyph::info, kIconSide, palette().color(QPalette::PlaceholderText)));
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    _emptyText = plainLabel(QString(), _emptyState);
    empty->addWidget(_emptyText);
    empty->addStretch(1);

    _rowsState = new QWidget(_states);
    auto* rows = new QVBoxLayout(_rowsState);
    rows->setContentsMargins(0, 0, 0, 0);
    _list = new QListView(_rowsState);
    _list->setObjectName(QStringLiteral("pagedList"));
    // The view may then take one row's size for the whole list, so the delegate has to give its
    // rows the same size.
    _list->setUniformItemSizes(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setModel(model);
    rows->addWidget(_list, 1);
    _nextSpinner = new Spinner(kSpinnerSide, ink, 3, clock, _rowsState);
    rows->addWidget(_nextSpinner, 0, Qt::AlignHCenter);
    _nextRetry = new QPushButton(_rowsState);
    _nextRetry->setObjectName(QStringLiteral("pagedNextRetry"));
    rows->addWidget(_nextRetry, 0, Qt::AlignHCenter);

    _states->addWidget(_loadingState);
    _states->addWidget(_errorState);
    _states->addWidget(_emptyState);
    _states->addWidget(_rowsState);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_states);

    connect(_firstRetry, &QPushButton::clicked, &_paging, &PagingState::retry);
    connect(_nextRetry, &QPushButton::clicked, &_paging, &PagingState::retry);
    // The check also follows a finished load: if the new rows still don't reach past the bottom
    // edge, the next page is asked for without any scrolling.
    connect(&_paging, &PagingState::changed, this, [this] {
        _sync();
        _scheduleAsk();
    });
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PagedListView::_scheduleAsk);
    _applyTexts();
    // Sets the starting page, as no changed() has arrived yet. The first request waits for
    // showEvent().
    _sync();
}

void PagedListView::setTexts(PagedListTexts texts)
{
    _texts = std::move(texts);
    _applyTexts();
}

void PagedListView::_applyTexts()
{
    const auto& t = l10n::AppL10n::of();
    _errorText->setText(_texts.firstPageError);
    _emptyText->setText(_texts.empty);
    _firstRetry->setText(t.kitRetry());
    _nextRetry->setText(_texts.nextPageError.isEmpty() ? t.kitLoadMoreFailed() : _texts.nextPageError);
}

void PagedListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _applyTexts();
    QWidget::changeEvent(event);
}

void PagedListView::showAsCards()
{
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setFrameShape(QFrame::NoFrame);
    _list->viewport()->setAutoFillBackground(false);
}

PagedListView::Shown PagedListView::shown() const
{
    // The order matters: rows come first, so a failed further page leaves the loaded rows on
    // screen and only brings up the button below them.
    if (_paging.itemCount() > 0)
        return Shown::rows;
    if (_paging.hasError())
        return Shown::firstPageError;
    // Before the first request there are no rows, no error and no loading, but a next page may
    // exist; that counts as loading, so the empty text doesn't flash up.
    if (!_paging.hasNextPage() && !_paging.isLoading())
        return Shown::empty;
    return Shown::firstPageLoading;
}

bool PagedListView::showsNextPageSpinner() const
{
    // isHidden() reads the spinner's own flag, so the answer doesn't depend on whether the view
    // itself is on screen.
    return shown() == Shown::rows && !_nextSpinner->isHidden();
}

void PagedListView::setEmptyText(const QString& text)
{
    // Stored as well as shown, since _applyTexts() writes the stored text again on a language
    // change.
    _texts.empty = text;
    _emptyText->setText(text);
}

PullToRefresh* PagedListView::enablePullToRefresh(std::function<void()> reload, Clock& clock,
                                                 std::optional<qint64> capMs, QAbstractButton* button)
{
    // The clock is captured by reference and has to outlive the pull-to-refresh object.
    auto* pull = new PullToRefresh(
        _list,
        [this, reload = std::move(reload), &clock, capMs]() -> QCoro::Task<> {
            (void)co_await reloadAndWait(_paging, reload, clock, capMs);
        },
        &clock);
    pull->bindShortcut(this);
    if (button)
        pull->bindButton(button);
    return pull;
}

void PagedListView::_sync()
{
    switch (shown()) {
    case Shown::firstPageLoading:
        _states->setCurrentWidget(_loadingState);
        break;
    case Shown::firstPageError:
        _states->setCurrentWidget(_errorState);
        break;
    case Shown::empty:
        _states->setCurrentWidget(_emptyState);
        break;
    case Shown::rows:
        _states->setCurrentWidget(_rowsState);
        break;
    }
    // Both widgets live on the rows page, so the stack hides them while another page shows.
    // Loading wins over an error, so the two are not shown together.
    _nextSpinner->setVisible(_paging.isLoading());
    _nextRetry->setVisible(!_paging.isLoading() && _paging.hasError());
}

void PagedListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _scheduleAsk();
}

void PagedListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _scheduleAsk();
}

void PagedListView::_scheduleAsk()
{
    if (_askQueued)
        return;
    _askQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the check, so a state change that the request itself causes can queue
            // the next one.
            _askQueued = false;
            _askIfNear();
        },
        Qt::QueuedConnection);
}

void PagedListView::_askIfNear()
{
    // An error stops the automatic requests; otherwise each scroll would repeat the failed one, so
    // only a retry or a reload goes on. A hidden view doesn't ask either, and showEvent() queues
    // the check again.
    if (!isVisible() || _paging.isLoading() || _paging.hasError() || !_paging.hasNextPage())
        return;
    const int count = _paging.itemCount();
    // With no rows there is no distance to measure, and the first page is requested directly.
    if (count > 0) {
        const QModelIndex last = _list->indexAt(QPoint(1, _list->viewport()->height() - 1));
        // No row at the bottom edge: the rows end above it.
        const int lastShown = last.isValid() ? last.row() : count - 1;
        // With 20 rows and kAskWithin 3 the limit is row 16: if the bottom edge shows row 15
        // nothing happens, from row 16 on the next page is requested.
        if (lastShown < count - 1 - kAskWithin)
            return;
    }
    _paging.requestNextPage();
}

}  // namespace client
