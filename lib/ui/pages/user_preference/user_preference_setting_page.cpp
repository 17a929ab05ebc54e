/*
 * Shows the user's preferences as cards and drives loading, searching, editing and deleting
 * through coroutines. The widgets follow a few state fields (_entries, _loading, _busy, _error,
 * _searchText): code changes a field and then calls _redraw, which picks the visible view and
 * rebuilds the cards. _load replaces _entries from the service; a successful save or delete runs
 * it again before clearing _busy. Since the page can be destroyed while a coroutine is suspended,
 * each one holds a QPointer to the page or leaves members alone after its await.
 */
#include "ui/pages/user_preference/user_preference_setting_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/user_preference_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/centred_column.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/pages/user_preference/preference_edit_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

constexpr int kMaxWidth = 820;
constexpr int kSideMargin = 16;
// Both limits are compared with the column's width, not the window's. Below 430 the toolbar
// buttons move to a second row; below 360 a key may take six lines instead of four.
constexpr int kNarrowToolbar = 430;
constexpr int kNarrowCard = 360;
constexpr int kIcon = 18;
const QColor kDanger(0xF53F3F);

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("preferenceCard"));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

// A card with an icon above a text, for the error and empty states.
QFrame* stateCard(QWidget* parent, QLabel*& text)
{
    QFrame* box = card(parent);
    auto* layout = new QVBoxLayout(box);
    // Only the upper stretch is added here. The caller adds the lower one after any widget of its
    // own, such as the Retry button, so that the whole group stays centred.
    layout->addStretch(1);
    layout->addWidget(glyphLabel(Glyph::info, 40, box->palette().color(QPalette::PlaceholderText), box), 0,
                      Qt::AlignCenter);
    text = new QLabel(box);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    return box;
}

// A key card's key, cut after `lines` lines.
class KeyLabel final : public QLabel {
public:
    KeyLabel(const QString& key, QWidget* parent) : QLabel(parent), _key(key)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setText(key);
    }
    // Limits the height instead of shortening the text: with a line spacing of 20, four lines give
    // 4 * 20 + 2 = 82 pixels, and whatever wraps beyond that is clipped.
    void setLines(int lines)
    {
        setMaximumHeight(fontMetrics().lineSpacing() * lines + 2);
    }
    [[nodiscard]] const QString& key() const { return _key; }

private:
    QString _key;
};

}  // namespace

UserPreferenceSettingPage::UserPreferenceSettingPage(AppServices& services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _service(std::make_unique<cloud::UserPreferenceService>(services.cloud().getZivService()))
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.userPreferenceKeys(), this);
    outer->addWidget(_bar);
    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(kSideMargin, 8, kSideMargin, 16);
    outer->addLayout(centre, 1);
    auto* layout = addCentredColumn(centre, this, kMaxWidth, 10);
    QWidget* column = layout->parentWidget();

    _toolbar = card(column);
    _toolbarLayout = new QGridLayout(_toolbar);
    _toolbarLayout->setContentsMargins(12, 10, 12, 10);
    _search = new QLineEdit(_toolbar);
    _search->setObjectName(QStringLiteral("preferenceSearch"));
    _search->setPlaceholderText(t.preferenceSearchHint());
    _search->addAction(glyphIcon(Glyph::search, 16, palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    _buttons = new QWidget(_toolbar);
    auto* buttons = new QHBoxLayout(_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    _refresh = new QToolButton(_buttons);
    _refresh->setObjectName(QStringLiteral("preferenceRefresh"));
    _refresh->setIcon(glyphIcon(Glyph::refresh, kIcon, palette().color(QPalette::Highlight)));
    _refresh->setAutoRaise(true);
    buttons->addWidget(_refresh);
    _add = new QPushButton(glyphIcon(Glyph::plus, kIcon, Qt::white), t.preferenceAdd(), _buttons);
    _add->setObjectName(QStringLiteral("preferenceAdd"));
    _add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                       " border-radius: 6px; padding: 6px 12px; }"
                                       " QPushButton:disabled { background: palette(mid); }")
                            .arg(palette().color(QPalette::Highlight).name()));
    buttons->addWidget(_add);
    layout->addWidget(_toolbar);
    // Has to wait until _search, _buttons and _add exist, since it moves the first two and sets
    // the text of the third.
    _placeToolbar();

    // The four views must be added in the order of the Shown enum (loading, error, empty,
    // entries), because shown() and _redraw cast between the enum and the stack index.
    _body = new QStackedWidget(column);
    layout->addWidget(_body, 1);
    QFrame* loading = card(_body);
    auto* spinning = new QVBoxLayout(loading);
    spinning->addWidget(new Spinner(32, palette().color(QPalette::Highlight), 3, &services.clock(), loading), 0,
                        Qt::AlignCenter);
    _body->addWidget(loading);
    QFrame* failed = stateCard(_body, _errorText);
    _retry = new QPushButton(failed);
    _retry->setObjectName(QStringLiteral("preferenceRetry"));
    // The cast relies on stateCard giving its box a QVBoxLayout.
    static_cast<QVBoxLayout*>(failed->layout())->addWidget(_retry, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(failed->layout())->addStretch(1);
    _body->addWidget(failed);
    QFrame* empty = stateCard(_body, _emptyText);
    static_cast<QVBoxLayout*>(empty->layout())->addStretch(1);
    _body->addWidget(empty);
    auto* scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _listHolder = new QWidget(scroll);
    _list = new QVBoxLayout(_listHolder);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(8);
    scroll->setWidget(_listHolder);
    _body->addWidget(scroll);

    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _searchText = text;
        _redraw();
    });
    auto reload = [this] { launch(_load(), QStringLiteral("load user preferences")); };
    connect(_refresh, &QToolButton::clicked, this, reload);
    connect(_retry, &QPushButton::clicked, this, reload);
    connect(_add, &QPushButton::clicked, this,
            [this] { launch(_openEditor(std::nullopt), QStringLiteral("add a user preference")); });
    // Comes last because _redraw touches nearly every widget made above, and the first load calls
    // it too.
    _redraw();
    reload();
}

// Defined here rather than in the header, where UserPreferenceService is only forward-declared and
// the unique_ptr could not delete it.
UserPreferenceSettingPage::~UserPreferenceSettingPage() = default;

UserPreferenceSettingPage::Shown UserPreferenceSettingPage::shown() const
{
    return static_cast<Shown>(_body->currentIndex());
}

// Reads the keys back from the cards in the layout, so the result reflects the search filter and
// is empty while loading or after an error. The trailing stretch has no widget and is skipped.
QStringList UserPreferenceSettingPage::shownKeys() const
{
    QStringList keys;
    for (int i = 0; i < _list->count(); ++i) {
        if (QWidget* item = _list->itemAt(i)->widget())
            keys << item->property("preferenceKey").toString();
    }
    return keys;
}

// Returns null when no card is on display for the key, which includes a key that exists but is
// filtered out. Cards are replaced at each _redraw, so a returned pointer should not be kept
// across one.
QWidget* UserPreferenceSettingPage::_findCard(const QString& key) const
{
    for (int i = 0; i < _list->count(); ++i) {
        QWidget* item = _list->itemAt(i)->widget();
        if (item && item->property("preferenceKey").toString() == key)
            return item;
    }
    return nullptr;
}

QToolButton* UserPreferenceSettingPage::editButton(const QString& key) const
{
    QWidget* item = _findCard(key);
    return item ? item->findChild<QToolButton*>(QStringLiteral("preferenceEdit")) : nullptr;
}

QToolButton* UserPreferenceSettingPage::deleteButton(const QString& key) const
{
    QWidget* item = _findCard(key);
    return item ? item->findChild<QToolButton*>(QStringLiteral("preferenceDelete")) : nullptr;
}

QString UserPreferenceSettingPage::valueText(const QString& key) const
{
    QWidget* item = _findCard(key);
    auto* value = item ? item->findChild<QLabel*>(QStringLiteral("preferenceValueText")) : nullptr;
    return value ? value->text() : QString();
}

void UserPreferenceSettingPage::changeEvent(QEvent* event)
{
    // The title and the search hint are set here because _redraw leaves them alone. _placeToolbar
    // renews the Add label, and _redraw renews the remaining texts, including those on the rebuilt
    // cards.
    if (event->type() == QEvent::LanguageChange) {
        const auto& t = l10n::AppL10n::of();
        _bar->setTitle(t.userPreferenceKeys());
        _search->setPlaceholderText(t.preferenceSearchHint());
        _placeToolbar();
        _redraw();
    }
    QWidget::changeEvent(event);
}

void UserPreferenceSettingPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The column's width, known before its layout has run.
    const int column = std::min(kMaxWidth, width() - 2 * kSideMargin);
    // For example, a page 450 wide leaves 450 - 32 = 418 for the column, which is narrow; at 462
    // the column is exactly 430 and the toolbar stays on one row.
    const bool narrow = column < kNarrowToolbar;
    if (narrow != _narrow) {
        _narrow = narrow;
        _placeToolbar();
    }
    // Resizing does not rebuild the cards, so the line limit of the existing ones is adjusted in
    // place.
    for (auto* key : _listHolder->findChildren<KeyLabel*>())
        key->setLines(column < kNarrowCard ? 6 : 4);
}

// ---- loading ----------------------------------------------------------------------------

QCoro::Task<> UserPreferenceSettingPage::_load()
{
    QPointer<UserPreferenceSettingPage> self(this);
    // Marks this load as the newest. Add stays enabled during a load, so a save can start load 2
    // while load 1 is still waiting; when load 1 returns it sees 2, not 1, and leaves without
    // touching the state.
    const int generation = ++_loadGeneration;
    _loading = true;
    _error.reset();
    _redraw();
    // The error text waits in a local, because the page may no longer exist when the exception
    // arrives.
    std::optional<QString> failure;
    Json preferences;
    try {
        preferences = co_await _service->getMyPreferences();
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    // Uses only locals, so it may run before the lifetime check, and the failure of an outdated
    // load is logged as well.
    if (failure)
        debugLog(QStringLiteral("加载用户偏好失败: ") + *failure);
    // The pointer must be tested first: reading _loadGeneration goes through the page itself.
    if (!self || generation != _loadGeneration)
        co_return;
    _loading = false;
    if (failure) {
        _error = failure;
    } else {
        QList<Entry> entries;
        for (const auto& [key, value] : preferences.items())
            entries.append({QString::fromStdString(key), value});
        // QString orders by UTF-16 code units: upper case before lower case.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
        // Replaced only on success. After a failed load the former entries stay in memory behind
        // the error view, and _showEditDialog still takes its list of used keys from them.
        _entries = std::move(entries);
    }
    _redraw();
}

QList<UserPreferenceSettingPage::Entry> UserPreferenceSettingPage::_filteredEntries() const
{
    // Only keys are searched, ignoring case and outer spaces: " Map " becomes "map" and matches
    // the key "heatMap". A blank search returns the full list.
    const QString needle = _searchText.trimmed().toLower();
    if (needle.isEmpty())
        return _entries;
    QList<Entry> shown;
    for (const Entry& entry : _entries) {
        if (entry.first.toLower().contains(needle))
            shown.append(entry);
    }
    return shown;
}

// ---- editing and deleting -----------------------------------------------------------------

QCoro::Task<std::optional<PreferenceEditResult>> UserPreferenceSettingPage::_showEditDialog(std::optional<Entry> entry)
{
    // Taken from all entries, not the filtered ones, so that adding a key the search currently
    // hides is still refused.
    QStringList listed;
    for (const Entry& shown : _entries)
        listed << shown.first;
    auto* dialog = new PreferenceEditDialog(std::move(entry), std::move(listed));
    // Centres the dialog, leaving at least 16 pixels at each side. In an area of 400 by 800 it is
    // 368 wide and at most 672 high; in one 1000 wide it is 560 wide and starts at x = 220. A
    // content without a height for that width falls back to its size hint.
    ModalOverlay::Placement centred = [](const QSize& area, QWidget* content) {
        const int width = std::min(PreferenceEditDialog::kMaxWidth, area.width() - 32);
        const int cap = static_cast<int>(area.height() * PreferenceEditDialog::kMaxHeight);
        const int height = std::min(content->heightForWidth(width) > 0 ? content->heightForWidth(width)
                                                                       : content->sizeHint().height(),
                                    cap);
        return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    };
    ModalOverlay* overlay = ModalOverlay::open(this, dialog, std::move(centred), true);
    // Nothing after this await touches the page, so no lifetime check is needed here; _openEditor
    // makes its own.
    const QVariant closedWith = co_await ModalOverlay::finished(overlay);
    co_return PreferenceEditDialog::resultOf(closedWith);
}

QCoro::Task<> UserPreferenceSettingPage::_openEditor(std::optional<Entry> entry)
{
    QPointer<UserPreferenceSettingPage> self(this);
    const std::optional<PreferenceEditResult> edit = co_await _showEditDialog(std::move(entry));
    // Leaves without writing if the page is gone, the dialog was cancelled or another save or
    // delete is running. There is no await between this test and setting _busy, so two writes
    // cannot both get through.
    if (!self || !edit || _busy)
        co_return;
    _busy = true;
    _redraw();
    Clock& clock = _services.clock();
    std::optional<QString> failure;
    try {
        co_await _service->putMyPreference(edit->key, edit->value);
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (failure)
        debugLog(QStringLiteral("保存用户偏好失败: ") + *failure);
    if (!self)
        co_return;
    const auto& t = l10n::AppL10n::of();
    if (failure) {
        showToast(this, t.preferenceSaveFailed() + *failure, clock, ToastKind::failure);
    } else {
        showToast(this, t.preferenceSaved(), clock, ToastKind::success);
        // _busy stays set during the reload, which keeps Add and the card buttons disabled until
        // the new list has arrived. The page can vanish during this await too, hence the second
        // check.
        co_await _load();
        if (!self)
            co_return;
    }
    _busy = false;
    // _load drew the cards while _busy was still set, so they need another pass to get enabled
    // buttons.
    _redraw();
}

// The key is taken by value because the coroutine outlives the click: the card that supplied it,
// along with its lambda, is destroyed by a later _redraw.
QCoro::Task<> UserPreferenceSettingPage::_deletePreference(QString key)
{
    QPointer<UserPreferenceSettingPage> self(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest ask;
    ask.title = t.preferenceDeleteTitle();
    ask.message = t.preferenceDeleteMessage(key);
    ask.confirmText = t.deleteAction();
    ask.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!yes || !self || _busy)
        co_return;
    _busy = true;
    _redraw();
    Clock& clock = _services.clock();
    std::optional<QString> failure;
    bool deleted = false;
    try {
        // There are three outcomes: an exception, a plain false, which is reported as a refusal,
        // and true. Only the last one reloads the list.
        deleted = co_await _service->deleteMyPreference(key);
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (failure)
        debugLog(QStringLiteral("删除用户偏好失败: ") + *failure);
    if (!self)
        co_return;
    // Looked up again, since the language may have changed while the question or the request was
    // pending.
    const auto& texts = l10n::AppL10n::of();
    if (failure) {
        showToast(this, texts.preferenceDeleteFailed() + *failure, clock, ToastKind::failure);
    } else if (!deleted) {
        showToast(this, texts.preferenceDeleteRefused(), clock, ToastKind::failure);
    } else {
        showToast(this, texts.preferenceDeleted(), clock, ToastKind::success);
        // As in _openEditor, the reload runs with _busy still set, and the page is checked again
        // afterwards.
        co_await _load();
        if (!self)
            co_return;
    }
    _busy = false;
    _redraw();
}

// ---- the views --------------------------------------------------------------------------------

void UserPreferenceSettingPage::_placeToolbar()
{
    // Both widgets leave the grid before being placed again, so the buttons can move between cell
    // (0, 1) and cell (1, 0). On the constructor's call neither is in the grid yet, and
    // removeWidget then does nothing.
    _toolbarLayout->removeWidget(_search);
    _toolbarLayout->removeWidget(_buttons);
    _toolbarLayout->addWidget(_search, 0, 0);
    if (_narrow)
        _toolbarLayout->addWidget(_buttons, 1, 0, Qt::AlignRight);
    else
        _toolbarLayout->addWidget(_buttons, 0, 1);
    // In the narrow layout the button keeps only its plus icon.
    _add->setText(_narrow ? QString() : l10n::AppL10n::of().preferenceAdd());
}

void UserPreferenceSettingPage::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    // Refresh is blocked by a load as well as by a write, while Add is blocked only by a write and
    // can be used before the first load ends.
    _refresh->setEnabled(!_loading && !_busy);
    _add->setEnabled(!_busy);
    _retry->setEnabled(!_busy);
    _retry->setText(t.kitRetry());
    _errorText->setText(t.preferenceLoadFailed());
    _emptyText->setText(t.preferenceNone());

    // takeAt hands over the layout item, which must be deleted here, but deleting it does not
    // delete its widget. The card is hidden at once and destroyed later from the event loop, so a
    // card whose signal is still being handled is not freed underneath it.
    while (QLayoutItem* item = _list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<Entry> shown = _filteredEntries();
    // The order sets the priority: loading hides an earlier result, and an error hides the entries
    // kept from before. The empty view serves both for no preferences and for a search without a
    // match.
    if (_loading) {
        _body->setCurrentIndex(static_cast<int>(Shown::loading));
    } else if (_error) {
        _body->setCurrentIndex(static_cast<int>(Shown::error));
    } else if (shown.isEmpty()) {
        _body->setCurrentIndex(static_cast<int>(Shown::empty));
    } else {
        _body->setCurrentIndex(static_cast<int>(Shown::entries));
    }
    if (!_loading && !_error) {
        for (const Entry& entry : shown)
            _list->addWidget(_buildPreferenceItem(entry));
    }
    // Pushes the cards to the top when they do not fill the view. The next pass removes it along
    // with them.
    _list->addStretch(1);
}

QWidget* UserPreferenceSettingPage::_buildPreferenceItem(const Entry& entry)
{
    const auto& t = l10n::AppL10n::of();
    QFrame* box = card(_listHolder);
    // This property is what ties a card to its key: shownKeys and _findCard both read it.
    box->setProperty("preferenceKey", entry.first);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(glyphLabel(Glyph::gear, kIcon, palette().color(QPalette::Highlight), box), 0, Qt::AlignTop);
    auto* key = new KeyLabel(entry.first, box);
    // Same rule as in resizeEvent, repeated because a rebuilt card appears without the page being
    // resized.
    key->setLines(std::min(kMaxWidth, width() - 2 * kSideMargin) < kNarrowCard ? 6 : 4);
    head->addWidget(key, 1);
    auto* edit = new QToolButton(box);
    edit->setObjectName(QStringLiteral("preferenceEdit"));
    edit->setIcon(glyphIcon(Glyph::pencil, kIcon, palette().color(QPalette::Highlight)));
    edit->setAutoRaise(true);
    // Fixed when the card is built, so a change of _busy reaches the card buttons only through
    // _redraw.
    edit->setEnabled(!_busy);
    head->addWidget(edit, 0, Qt::AlignTop);
    auto* remove = new QToolButton(box);
    remove->setObjectName(QStringLiteral("preferenceDelete"));
    remove->setIcon(glyphIcon(Glyph::trash, kIcon, kDanger));
    remove->setAutoRaise(true);
    remove->setEnabled(!_busy);
    head->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(head);
    auto* label = new QLabel(t.preferenceValueLabel(), box);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    auto* value = new QLabel(box);
    value->setObjectName(QStringLiteral("preferenceValueText"));
    // Keeps markup inside a stored value from being rendered; the JSON is shown literally.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    value->setFont(mono);
    value->setText(formatPreferenceJson(entry.second));
    // Caps the preview at about ten lines. Longer JSON is clipped from the bottom because the text
    // is aligned to the top; the edit dialog receives the whole value.
    value->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 10 + 2);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(value);

    // The lambdas hold copies of the entry and the key, because a reload can replace _entries
    // while the card is still in use. The editor therefore opens with the value this card shows.
    connect(edit, &QToolButton::clicked, this,
            [this, entry] { launch(_openEditor(entry), QStringLiteral("edit a user preference")); });
    connect(remove, &QToolButton::clicked, this,
            [this, key = entry.first] { launch(_deletePreference(key), QStringLiteral("delete a user preference")); });
    return box;
}

}  // namespace client
