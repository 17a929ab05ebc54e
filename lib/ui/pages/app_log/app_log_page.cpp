/*
 * Shows the app's log messages through one LogListModel, which holds the page's own copy of the
 * history. The copy is taken when the page is built, and a log subscription then puts each new
 * message in front of it. Search text and level tags go into the model as filters; its
 * countsChanged signal comes back to refresh the counter and to choose between the list and the
 * empty box. Copying reads the filtered rows, while clearing goes to both the log store and the
 * model.
 */
#include "ui/pages/app_log/app_log_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/toast.h"
#include "ui/pages/app_log/log_card_delegate.h"
#include "ui/pages/app_log/log_level_style.h"
#include "ui/pages/app_log/log_list_model.h"
#include "ui/pages/app_log/log_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace client {
namespace {

std::deque<LogMessage> newestFirst(std::deque<LogMessage> oldestFirst)
{
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    return oldestFirst;
}

// Writes the colours as rgba() because QColor::name() would drop the alpha. The ink colours border
// and text while checked; the :!checked rule greys both.
QString tagSheet(const LogLevelStyle& style)
{
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
    };
    return QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 3px; padding: 2px 10px; "
                          "color: %1; background: transparent; font-weight: bold; }"
                          "QPushButton:checked { background: %2; }"
                          "QPushButton:!checked { color: palette(placeholder-text); "
                          "border-color: palette(mid); }")
        .arg(rgba(style.ink), rgba(style.background));
}

}  // namespace

AppLogPage::AppLogPage(AppServices& services, QWidget* parent)
    : QWidget(parent), _clock(services.clock()), _logs(new LogListModel(newestFirst(historyLogs()), this))
{
    setObjectName(QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    _bar = new AppBar({}, this);
    page->addWidget(_bar);

    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(12, 12, 12, 12);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kMaxContentWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centring->addWidget(content, 1, Qt::AlignHCenter);
    page->addLayout(centring, 1);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* actions = new QHBoxLayout;
    _counter = new QLabel(content);
    _counter->setTextFormat(Qt::PlainText);
    _copyAll = new QPushButton(content);
    _copyAll->setProperty("kind", QStringLiteral("primary"));
    _clear = new QPushButton(content);
    _clear->setProperty("kind", QStringLiteral("danger"));
    actions->addWidget(_counter, 1);
    actions->addWidget(_copyAll);
    actions->addWidget(_clear);
    column->addLayout(actions);

    _search = new QLineEdit(content);
    _search->setClearButtonEnabled(true);
    column->addWidget(_search);

    auto* tags = new QHBoxLayout;
    tags->setSpacing(8);
    for (const LogLevel level : kLogLevels) {
        const LogLevelStyle style = logLevelStyle(level);
        auto* tag = new QPushButton(style.label, content);
        tag->setCheckable(true);
        // Set before toggled is connected, so showing the model's starting levels does not feed
        // them back as a change.
        tag->setChecked(_logs->levels().test(static_cast<std::size_t>(level)));
        tag->setStyleSheet(tagSheet(style));
        tag->setCursor(Qt::PointingHandCursor);
        connect(tag, &QPushButton::toggled, this, [this, level](bool on) { _toggleLevel(level, on); });
        _tags[static_cast<std::size_t>(level)] = tag;
        tags->addWidget(tag);
    }
    tags->addStretch(1);
    column->addLayout(tags);

    _body = new QStackedWidget(content);
    _list = new LogListView(_body);
    _list->setModel(_logs);
    // The order of the two addWidget calls on _body matters: the list becomes index 0 and the
    // empty box index 1, which showsEmptyBox() and _updateCounts() use as plain numbers.
    _body->addWidget(_list);
    auto* emptyHolder = new QWidget(_body);
    auto* emptyColumn = new QVBoxLayout(emptyHolder);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    _empty = new QLabel(emptyHolder);
    _empty->setObjectName(QStringLiteral("noMatchingLogs"));
    _empty->setTextFormat(Qt::PlainText);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(120);
    _empty->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 6px; "
                                         "color: palette(placeholder-text); }"));
    emptyColumn->addWidget(_empty);
    emptyColumn->addStretch(1);
    _body->addWidget(emptyHolder);
    column->addWidget(_body, 1);

    connect(_copyAll, &QPushButton::clicked, this, &AppLogPage::copyLogs);
    connect(_clear, &QPushButton::clicked, this, &AppLogPage::clearAllLogs);
    connect(_search, &QLineEdit::textChanged, _logs, &LogListModel::setSearch);
    connect(_list, &LogListView::copyClicked, this,
            [this](const QModelIndex& index) { copyLogItem(index.row()); });
    connect(_logs, &LogListModel::countsChanged, this, &AppLogPage::_updateCounts);

    // Messages recorded from here on are not in the copy above; they arrive here.
    QPointer<AppLogPage> self(this);
    // The callback holds a QPointer, so a message that comes after the page is gone is dropped.
    // prepend keeps the order made by newestFirst().
    _subscription = subscribeLogs([self](const LogMessage& message) {
        if (self)
            self->_logs->prepend(message);
    });
    // The bar, buttons, search field and empty box were made without text and get it here, so this
    // has to stay after the last widget is created.
    _retranslate();
    _updateCounts();
}

bool AppLogPage::showsEmptyBox() const
{
    return _body->currentIndex() == 1;
}

// The row counts shown, filtered rows, not the history. With 3 rows shown, 0 to 2 are accepted;
// the -1 of an invalid index is ignored.
void AppLogPage::copyLogItem(int row)
{
    if (row < 0 || row >= _logs->rowCount())
        return;
    QGuiApplication::clipboard()->setText(copiedLogForm(_logs->shownAt(row)));
    showToast(this, l10n::AppL10n::of().logEntryCopied(), _clock, ToastKind::success);
}

void AppLogPage::copyLogs()
{
    const auto& texts = l10n::AppL10n::of();
    // Returning here leaves the clipboard as it was instead of replacing it with empty text.
    if (_logs->rowCount() == 0) {
        showToast(this, texts.logsNoneMatchFilter(), _clock);
        return;
    }
    QGuiApplication::clipboard()->setText(_logs->copiedShownLogs());
    showToast(this, texts.logsCopied(), _clock, ToastKind::success);
}

void AppLogPage::clearAllLogs()
{
    const auto& texts = l10n::AppL10n::of();
    QPointer<AppLogPage> self(this);
    const ConfirmRequest ask{texts.clearLogsTitle(), texts.clearAllLogsQuestion()};
    // The answer may come after the page is closed, hence the check before any member is used.
    ConfirmDialog::ask(this, ask, [self] {
        if (!self)
            return;
        // Both are needed: the model has its own copy, and a page opened later starts from
        // historyLogs() again.
        client::clearLogs();
        self->_logs->clear();
        showToast(self, l10n::AppL10n::of().logsCleared(), self->_clock, ToastKind::success);
    });
}

void AppLogPage::_toggleLevel(LogLevel level, bool shown)
{
    // Changes one bit in a copy and hands the whole set back, so the other levels stay. With
    // levels 2, 3 and 4 shown, switching on 1 gives 1, 2, 3 and 4.
    LogLevelSet levels = _logs->levels();
    levels.set(static_cast<std::size_t>(level), shown);
    _logs->setLevels(levels);
}

void AppLogPage::_updateCounts()
{
    _counter->setText(l10n::AppL10n::of().logShowingCount(_logs->rowCount(), _logs->totalCount()));
    // An empty log and a filter that hides everything look the same here: 0 of 120 selects index
    // 1, 5 of 120 index 0.
    _body->setCurrentIndex(_logs->rowCount() == 0 ? 1 : 0);
}

void AppLogPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void AppLogPage::_retranslate()
{
    const auto& texts = l10n::AppL10n::of();
    _bar->setTitle(texts.logViewer());
    _copyAll->setText(texts.logCopyAll());
    _clear->setText(texts.logClear());
    _search->setPlaceholderText(texts.logSearchHint());
    _empty->setText(texts.logNoMatching());
    _updateCounts();
    // Text painted inside the list has no label to set; a repaint fetches it in the new language.
    _list->viewport()->update();
}

}  // namespace client
