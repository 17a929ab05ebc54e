/*
 * Builds a page of file cards from a folder listing and runs the actions on each card. Reading and
 * deleting go to worker threads as coroutines, which come back to the page, check that it still
 * exists, update `_files` and rebuild the cards through _render(). `_files` is the state the
 * cards, the count and the empty notice are drawn from. Deletions start only from a confirmed
 * dialog, while open, share and reveal act at once. Failures to read, delete, open or share end in
 * a toast.
 */
#include "ui/pages/data_center/data_center_page.h"

#include "base/app_paths.h"
#include "base/async.h"
#include "base/date_patterns.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "services/url_launcher.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/toast.h"
#include "ui/pages/data_center/data_file_card.h"
#include "ui/pages/data_center/file_desktop.h"
#include "ui/shell/router.h"

#include <QEvent>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace client {
namespace {

constexpr int kHeaderButtonSide = 36;
constexpr qreal kConfirmWidth = 420;

QString dangerSheet()
{
    return QStringLiteral("color: %1;").arg(QColor(kDangerColor).name());
}

}  // namespace

// Members are initialised in the order the class declares them, so `_folder` reads the member
// `_subFolderId` after the parameter was moved into it. `_folder` has to stay declared below it.
DataCenterPage::DataCenterPage(AppServices& services, bool showBack, std::optional<QString> subFolderId,
                               DataCenterDesktop desktop, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _showBack(showBack),
      _subFolderId(std::move(subFolderId)),
      _folder(dataCenterFolder(AppPaths(services.roots()).getSaveDirectory(), _subFolderId)),
      _ops(desktop.files ? desktop.files : &DataFileOps::local()),
      _shareService(desktop.share ? desktop.share : &MailShareService::instance())
{
    // A revealer passed in stays the caller's and must outlive the page; otherwise `_ownRevealer`
    // holds one. The rest of the page uses `_revealer` in both cases.
    if (desktop.revealer) {
        _revealer = desktop.revealer;
    } else {
        _ownRevealer = std::make_unique<DesktopFileRevealer>(services.urlLauncher());
        _revealer = _ownRevealer.get();
    }

    auto* header = new QHBoxLayout;
    if (_showBack) {
        _back = new QToolButton(this);
        _back->setObjectName(QStringLiteral("dataCenterBack"));
        _back->setIcon(glyphIcon(Glyph::back, 20, palette().color(QPalette::ButtonText)));
        _back->setFixedSize(kHeaderButtonSide, kHeaderButtonSide);
        _back->setAutoRaise(true);
        connect(_back, &QToolButton::clicked, this, [this] {
            // The router is looked up at the click, since the page may not be placed in one yet
            // while it is being built. Without a router the click does nothing.
            if (shell::Router* router = shell::Router::of(this))
                router->popPage(this);
        });
        header->addWidget(_back);
    } else {
        // Takes the width of the absent back button, so the title stays centred against the
        // refresh button on the other side.
        header->addSpacing(kHeaderButtonSide);
    }
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("dataCenterTitle"));
    _title->setAlignment(Qt::AlignCenter);
    QFont titleFont = _title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    header->addWidget(_title, 1);
    _refresh = new QToolButton(this);
    _refresh->setObjectName(QStringLiteral("dataCenterRefresh"));
    _refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    _refresh->setFixedSize(kHeaderButtonSide, kHeaderButtonSide);
    _refresh->setAutoRaise(true);
    connect(_refresh, &QToolButton::clicked, this, &DataCenterPage::refresh);
    header->addWidget(_refresh);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* summary = new QHBoxLayout;
    _count = new QLabel(content);
    _count->setObjectName(QStringLiteral("dataCenterCount"));
    _deleteAll = new QPushButton(content);
    _deleteAll->setObjectName(QStringLiteral("dataCenterDeleteAll"));
    _deleteAll->setFlat(true);
    _deleteAll->setStyleSheet(dangerSheet());
    connect(_deleteAll, &QPushButton::clicked, this, &DataCenterPage::_confirmDeleteAll);
    summary->addWidget(_count, 1);
    summary->addWidget(_deleteAll);
    column->addLayout(summary);

    _empty = new QWidget(content);
    _empty->setObjectName(QStringLiteral("dataCenterEmpty"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    auto* emptyIcon = new QLabel(_empty);
    emptyIcon->setPixmap(glyphPixmap(Glyph::info, 48, palette().color(QPalette::PlaceholderText)));
    emptyIcon->setAlignment(Qt::AlignCenter);
    _emptyText = new QLabel(_empty);
    _emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addSpacing(48);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(_emptyText);
    column->addWidget(_empty);

    // Cards have a layout of their own, so rebuilding them leaves the summary and the empty notice
    // alone. The stretch below keeps a short list at the top.
    _cardColumn = new QVBoxLayout;
    column->addLayout(_cardColumn);
    column->addStretch(1);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("dataCenterList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(content);
    // Hands over the task itself, so its end can be awaited; refresh() launches the same load and
    // returns at once.
    new PullToRefresh(_scroll, [this]() -> QCoro::Task<> { return _loadFiles(); }, &services.clock());

    auto* root = new QVBoxLayout(this);
    root->addLayout(header);
    root->addWidget(_scroll, 1);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on the page or on a widget inside it, not across the whole
    // window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DataCenterPage::refresh);

    // Needs every widget above to exist, because it also renders. `_files` is still empty, so the
    // page shows the empty notice until the first load ends.
    _retranslate();
    // From the event loop, so whoever built the page can connect to listed() first.
    QMetaObject::invokeMethod(this, &DataCenterPage::refresh, Qt::QueuedConnection);
}

DataCenterPage::~DataCenterPage() = default;

std::vector<DataFileCard*> DataCenterPage::cards() const
{
    // Read from the layout rather than from a second list, so the result follows the order of
    // `_files` and cannot go out of step with what is shown.
    std::vector<DataFileCard*> found;
    for (int i = 0; i < _cardColumn->count(); ++i) {
        if (auto* card = qobject_cast<DataFileCard*>(_cardColumn->itemAt(i)->widget()))
            found.push_back(card);
    }
    return found;
}

void DataCenterPage::refresh()
{
    launch(_loadFiles(), QStringLiteral("dataCenter.load"));
}

QCoro::Task<> DataCenterPage::_loadFiles()
{
    // Made before the first co_await: once the coroutine has been suspended, the page may be gone,
    // and members may be touched only while the guard holds.
    const LifeGuard guard(this);
    DataListing listing;
    if (!_folder) {
        // A bad folder name takes the same path as a failed read, so the user sees a failure
        // rather than an empty folder.
        listing.error = QStringLiteral("not a folder name: %1").arg(_subFolderId.value_or(QString()));
    } else {
        // Only values cross to the worker: the page may be gone when it ends.
        const DataFileOps* ops = _ops;
        QFuture<DataListing> reading = QtConcurrent::run([ops, folder = *_folder] { return ops->list(folder); });
        listing = co_await reading;
    }
    // An error leaves the earlier files and cards in place and does not emit listed(). It is
    // logged even when the page has closed; only the toast needs the page.
    if (listing.error) {
        debugLog(QStringLiteral("加载数据中心文件失败: ") + *listing.error);
        if (guard)
            showToast(this, l10n::AppL10n::of().dataCenterReadFailed(), _services.clock(), ToastKind::failure);
        co_return;
    }
    if (!guard)
        co_return;
    _files = std::move(listing.files);
    _render();
    Q_EMIT listed();
}

void DataCenterPage::_removeListed(const std::vector<QString>& paths)
{
    // Matches by path instead of clearing the list, as a refresh may have replaced `_files` while
    // the deletion ran. Files that appeared meanwhile stay listed.
    std::erase_if(_files, [&paths](const DataFile& file) {
        return std::find(paths.begin(), paths.end(), file.path) != paths.end();
    });
    _render();
    Q_EMIT listed();
}

// `path` is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the co_await. `*_folder` needs a valid folder, which holds here
// because only listed files have a delete button.
QCoro::Task<> DataCenterPage::_deleteFile(QString path)
{
    const LifeGuard guard(this);
    const DataFileOps* ops = _ops;
    QFuture<bool> removing = QtConcurrent::run([ops, folder = *_folder, path] { return ops->remove(folder, path); });
    const bool removed = co_await removing;
    if (!guard)
        co_return;
    const auto& t = l10n::AppL10n::of();
    if (!removed) {
        showToast(this, t.dataCenterDeleteOneFailed(), _services.clock(), ToastKind::failure);
        co_return;
    }
    _removeListed({path});
    showToast(this, t.dataCenterDeleted(), _services.clock(), ToastKind::success);
}

QCoro::Task<> DataCenterPage::_deleteAllFiles(std::vector<QString> paths)
{
    const LifeGuard guard(this);
    const DataFileOps* ops = _ops;
    const QString folder = *_folder;
    // All started before the first is awaited, so they run side by side.
    std::vector<QFuture<bool>> removals;
    removals.reserve(paths.size());
    for (const QString& path : paths)
        removals.push_back(QtConcurrent::run([ops, folder, path] { return ops->remove(folder, path); }));
    bool allRemoved = true;
    // Each removal is awaited even after one has failed, so none is still running when the folder
    // is read again. The await stands apart from the `&&`, which would otherwise skip it once the
    // flag is false: results true, false, true give false after three awaits.
    for (QFuture<bool>& removal : removals) {
        const bool removed = co_await removal;
        allRemoved = allRemoved && removed;
    }
    if (!guard)
        co_return;
    if (allRemoved) {
        _removeListed(paths);
        showToast(this, l10n::AppL10n::of().dataCenterDeleteAllDone(), _services.clock(), ToastKind::success);
        co_return;
    }
    // Show what is really left before saying it failed.
    co_await _loadFiles();
    // The page may have closed during the second load as well, so the earlier check no longer
    // counts.
    if (!guard)
        co_return;
    showToast(this, l10n::AppL10n::of().dataCenterDeleteAllFailed(), _services.clock(), ToastKind::failure);
}

namespace {

// The confirmation of a deletion: only Delete answers yes.
void confirmDeletion(QWidget* page, const QString& title, const QString& question, std::function<void()> onYes)
{
    const ConfirmRequest ask{title, question, l10n::AppL10n::of().dataCenterDelete(), true, kConfirmWidth};
    ConfirmDialog::ask(page, ask, std::move(onYes));
}

}  // namespace

void DataCenterPage::_confirmDelete(const QString& path)
{
    const auto& t = l10n::AppL10n::of();
    // The answer comes later, from the dialog, so the callback tests a QPointer instead of relying
    // on `this`.
    const QPointer<DataCenterPage> self(this);
    confirmDeletion(this, t.dataCenterDeleteOneTitle(), t.dataCenterDeleteOneBody(QFileInfo(path).fileName()),
                    [self, path] {
                        if (self)
                            launch(self->_deleteFile(path), QStringLiteral("dataCenter.delete"));
                    });
}

void DataCenterPage::_confirmDeleteAll()
{
    // Also the check that lets _deleteAllFiles() dereference `_folder`.
    if (_files.empty() || !_folder)
        return;
    // The paths are fixed when the question is asked. A refresh behind the dialog changes neither
    // the number shown nor the files a yes deletes.
    std::vector<QString> paths;
    for (const DataFile& file : _files)
        paths.push_back(file.path);
    const auto& t = l10n::AppL10n::of();
    const QPointer<DataCenterPage> self(this);
    // Counted before the call below, whose arguments are evaluated in no fixed order: the lambda's
    // move could empty `paths` before its size was read.
    const int count = static_cast<int>(paths.size());
    confirmDeletion(this, t.dataCenterDeleteAllTitle(), t.dataCenterDeleteAllBody(count),
                    [self, paths = std::move(paths)] {
                        if (self)
                            launch(self->_deleteAllFiles(paths), QStringLiteral("dataCenter.deleteAll"));
                    });
}

void DataCenterPage::_open(const QString& path)
{
    if (_services.urlLauncher().launch(QUrl::fromLocalFile(path)))
        return;
    debugLog(QStringLiteral("open file failed: no program opened ") + path);
    showToast(this, l10n::AppL10n::of().dataCenterOpenFailed(), _services.clock(), ToastKind::failure);
}

void DataCenterPage::_share(const QString& path, QToolButton* button)
{
    const auto& t = l10n::AppL10n::of();
    std::optional<QString> failure;
    // A hidden or zero-sized button gives no usable anchor, so sharing is not tried and ends like
    // any other share failure.
    if (!button->isVisible() || button->size().isEmpty()) {
        failure = QStringLiteral("the Share button is not on screen");
    } else {
        // The anchor is in the coordinates of the button's window, not the screen: a 36 by 36
        // button at (300, 200) in the window gives QRect(300, 200, 36, 36).
        const QRect anchor(button->mapTo(button->window(), QPoint(0, 0)), button->size());
        failure = _shareService->share(path, t.dataCenterShareText(), anchor);
    }
    if (!failure)
        return;
    debugLog(QStringLiteral("share file failed: ") + *failure);
    showToast(this, t.dataCenterShareFailed(), _services.clock(), ToastKind::failure);
}

void DataCenterPage::_render()
{
    const auto& t = l10n::AppL10n::of();
    const int count = static_cast<int>(_files.size());
    _count->setText(t.dataCenterFileCount(count));
    _deleteAll->setVisible(count > 0);
    _empty->setVisible(count == 0);

    // cards() returns its own vector, so taking widgets out of the layout does not disturb this
    // loop.
    for (DataFileCard* card : cards()) {
        _cardColumn->removeWidget(card);
        delete card;
    }
    const l10n::Language language = displayLanguage();
    for (const DataFile& file : _files) {
        auto* card = new DataFileCard(file, language);
        // Copied for the lambdas, which outlive this loop; `file` refers into `_files`, which the
        // next load replaces.
        const QString path = file.path;
        connect(card->shareButton(), &QToolButton::clicked, this,
                [this, path, button = card->shareButton()] { _share(path, button); });
        connect(card->openButton(), &QToolButton::clicked, this, [this, path] { _open(path); });
        connect(card->revealButton(), &QToolButton::clicked, this, [this, path] { _revealer->reveal(path); });
        connect(card->deleteButton(), &QToolButton::clicked, this, [this, path] { _confirmDelete(path); });
        // The card was made without a parent; adding it to the layout makes the scroll content its
        // parent and owner.
        _cardColumn->addWidget(card);
        // At once, not on the layout's later turn: its buttons are clickable now.
        card->show();
    }
}

void DataCenterPage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _title->setText(t.dataCenter());
    if (_back)
        _back->setToolTip(t.dataCenterBack());
    _refresh->setToolTip(t.dataCenterRefresh());
    _deleteAll->setText(t.dataCenterDeleteAll());
    _emptyText->setText(t.dataCenterNoFiles());
    // Cards receive the language when they are built, so a language change has to build them
    // again; this also renews the file count text.
    _render();
}

void DataCenterPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

}  // namespace client
