/*
 * Shows one project's alarm contacts as a searchable column of cards and writes each add, edit or
 * delete back as a complete list. A read fills _list, and _rebuildCards and _showState then draw
 * the cards, the error line and the enabled buttons from it. The tap handlers wait for a sheet or
 * dialog, then queue a function that builds the next list, and _runSaves works through that queue
 * one write at a time. _list takes a new value only after the platform accepts it, so the cards
 * show the last stored state and not a pending one.
 */
#include "ui/pages/alarm/alarm_contacts_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/common/api_utils.h"
#include "services/app_services.h"
#include "services/project/alarm_contact_store.h"
#include "ui/components/app_bar.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/alarm/alarm_contact_editor.h"
#include "view_models/alarm/alarm_card_view.h"
#include "view_models/alarm/project_alarm_config.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

constexpr int kColumnMaxWidth = 760;
// Limits the whole part, icon and gap included, so the text gets 260 - 14 - 4 = 242 pixels before
// it is cut.
constexpr int kContactPartMaxWidth = 260;
const QColor kErrorInk(0xF5, 0x3F, 0x3F);

// Missing, empty and blank text all count as no text: with the fallback "-", a name of two spaces
// shows as "-", while " Li " becomes "Li".
QString trimmedOr(const std::optional<QString>& text, const QString& fallback = {})
{
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QPushButton* flatAction(const QString& text, const QColor& ink, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The disabled colour needs its own rule, since the plain QPushButton rule would also paint a
    // disabled button in the active ink.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: #C9CDD4; }")
                              .arg(ink.name()));
    return button;
}

// An icon and one line of text, cut with an ellipsis to fit kContactPartMaxWidth.
QWidget* contactPart(Glyph glyph, const QString& text, QWidget* parent)
{
    constexpr int kIconSide = 14;
    constexpr int kGap = 4;
    auto* part = new QWidget(parent);
    auto* line = new QHBoxLayout(part);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kGap);
    line->addWidget(glyphLabel(glyph, kIconSide, parent->palette().color(QPalette::PlaceholderText), part));
    auto* label = new QLabel(part);
    // Plain text keeps a phone or e-mail that contains markup characters from being rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, kContactPartMaxWidth - kIconSide - kGap));
    // The elided text differs from the full one only when something was cut, so a short entry gets
    // no tooltip.
    if (label->text() != text)
        label->setToolTip(text);
    line->addWidget(label);
    return part;
}

}  // namespace

// Builds the widgets first, then connects them, and starts the read last, because a QCoro task
// runs up to its first wait inside the launch call and already touches the labels and buttons.
AlarmConfigurePage::AlarmConfigurePage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    const auto& t = l10n::AppL10n::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.alarmNotificationConfig(), this);
    outer->addWidget(_bar);

    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(16, 12, 16, 12);
    outer->addLayout(centring, 1);
    auto* content = new QWidget(this);
    // In a wider window the column stops growing at 760 pixels and the layout centres it in the
    // space left.
    content->setMaximumWidth(kColumnMaxWidth);
    centring->addWidget(content, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    _search = new QLineEdit(content);
    _search->setPlaceholderText(t.alarmSearch());
    _search->setClearButtonEnabled(true);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C9CDD4; border-radius: 16px;"
                                          " padding: 6px 12px; }"));
    head->addWidget(_search, 1);
    _add = new QPushButton(t.contactAdd(), content);
    _add->setObjectName(QStringLiteral("contactAdd"));
    _add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                       " padding: 6px 14px; } QPushButton:disabled { background: #C9CDD4; }")
                            .arg(palette().color(QPalette::Highlight).name()));
    head->addWidget(_add);
    column->addLayout(head);

    auto* errorLine = new QHBoxLayout;
    _loadError = new QLabel(content);
    _loadError->setTextFormat(Qt::PlainText);
    _loadError->setWordWrap(true);
    _loadError->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorInk.name()));
    errorLine->addWidget(_loadError, 1);
    _retry = new QPushButton(t.kitRetry(), content);
    errorLine->addWidget(_retry);
    column->addLayout(errorLine);

    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The cards sit in a widget of their own, so new ones are simply appended to _cardRows while
    // the stretch of bodyColumn stays below them and keeps a short list at the top.
    _cardList = new QWidget(body);
    _cardRows = new QVBoxLayout(_cardList);
    _cardRows->setContentsMargins(0, 0, 0, 0);
    _cardRows->setSpacing(8);
    bodyColumn->addWidget(_cardList);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Searching filters the list already in memory; each change of the text redraws the cards and
    // sends no request.
    connect(_search, &QLineEdit::textChanged, this, &AlarmConfigurePage::_rebuildCards);
    connect(_add, &QPushButton::clicked, this,
            [this] { launch(handleAddContactTap(), QStringLiteral("add alarm contact")); });
    connect(_retry, &QPushButton::clicked, this,
            [this] { launch(_loadContacts(), QStringLiteral("alarm contacts")); });

    // Sets the error line, Retry and Add to match the state before the first read has an answer.
    _showState();
    launch(_loadContacts(), QStringLiteral("alarm contacts"));
}

// Finds the cards by object name among the direct children of _cardList, so a new name in _card
// must be changed here too, or _rebuildCards would leave the old cards standing.
QList<QWidget*> AlarmConfigurePage::contactCards() const
{
    return _cardList->findChildren<QWidget*>(QStringLiteral("alarmContactCard"), Qt::FindDirectChildrenOnly);
}

// Reads the stored contacts and turns the outcome into one of three states of _list: loaded,
// failed or unreadable. A call during a running read returns at once, so two answers never
// compete.
QCoro::Task<> AlarmConfigurePage::_loadContacts()
{
    if (_reading)
        co_return;
    // The page can be destroyed while the request is out. After the wait the guard is tested
    // before a member is touched.
    const LifeGuard guard(this);
    _reading = true;
    _showState();
    // Still empty after the try block means that the request threw, which is how a failed read is
    // told from one that came back unreadable.
    std::optional<StoredAlarmContacts> stored;
    try {
        stored = co_await AlarmContactStore::queryByAssetId(_services.cloud(), _project.id);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // The store has logged it.
    }
    if (!guard)
        co_return;
    _reading = false;
    if (!stored)
        _list.readFailed(AlarmContactsList::Read::failed);
    else if (stored->unreadable)
        _list.readFailed(AlarmContactsList::Read::unreadable);
    else
        _list.loaded(stored->contacts);
    // Needed after a failed read too, since the Edit and Delete buttons take their enabled state
    // when a card is built.
    _rebuildCards();
    _showState();
}

// Derives the error line, Retry and Add from _list and _reading, so it has to run after either
// changes. During a retry the old error stays visible with Retry greyed out, because _list keeps
// its failed state until the new answer is in.
void AlarmConfigurePage::_showState()
{
    const auto& t = l10n::AppL10n::of();
    const auto read = _list.read();
    const bool failed = read == AlarmContactsList::Read::failed || read == AlarmContactsList::Read::unreadable;
    _loadError->setText(read == AlarmContactsList::Read::unreadable ? t.contactsUnreadable() : t.contactsLoadFailed());
    _loadError->setVisible(failed);
    _retry->setVisible(failed);
    _retry->setEnabled(!_reading);
    _add->setEnabled(_list.editable());
}

// Replaces all the cards instead of patching them. They are deleted at once, as deleteLater()
// would leave them among the children for contactCards() to find until the event loop ran.
void AlarmConfigurePage::_rebuildCards()
{
    for (QWidget* old : contactCards())
        delete old;
    for (const auto& item : _list.shown(_search->text()))
        _cardRows->addWidget(_card(item, _cardList));
}

// Builds the card for one contact. It copies what it shows, so a later change of the contact needs
// a rebuild to become visible.
QWidget* AlarmConfigurePage::_card(const AlarmContactsList::Item& item, QWidget* parent)
{
    const auto& t = l10n::AppL10n::of();
    const AlarmContact& contact = item.contact;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("alarmContactCard"));
    frame->setStyleSheet(
        QStringLiteral("#alarmContactCard { background: white; border: 1px solid #E5E6EB; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 8);
    column->setSpacing(6);

    auto* name = new QLabel(t.alarmContactPrefix() + trimmedOr(contact.name, QStringLiteral("-")), frame);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);

    const QString phone = trimmedOr(contact.phone);
    const QString email = trimmedOr(contact.email);
    // Without a phone and an e-mail the row is left out entirely, so no empty gap remains between
    // name and severities.
    if (!phone.isEmpty() || !email.isEmpty()) {
        auto* ways = new QWidget(frame);
        auto* flow = new FlowLayout(ways, 16);
        flow->setContentsMargins(0, 0, 0, 0);
        if (!phone.isEmpty())
            flow->addWidget(contactPart(Glyph::contact, phone, ways));
        if (!email.isEmpty())
            flow->addWidget(contactPart(Glyph::envelope, email, ways));
        column->addWidget(ways);
    }

    auto* severities = new QLabel(t.alarmSeverityPrefix() + contactSeveritiesText(contact, t), frame);
    severities->setTextFormat(Qt::PlainText);
    column->addWidget(severities);

    auto* foot = new QHBoxLayout;
    auto* created = new QLabel(
        t.contactCreatedPrefix() + (contact.createdTime ? formatAlarmTime(*contact.createdTime) : QStringLiteral("-")),
        frame);
    created->setTextFormat(Qt::PlainText);
    created->setStyleSheet(QStringLiteral("color: #86909C;"));
    foot->addWidget(created, 1);
    auto* edit = flatAction(t.contactEdit(), palette().color(QPalette::Highlight), "contactEdit", frame);
    auto* remove = flatAction(t.deleteAction(), kErrorInk, "contactDelete", frame);
    // Set once per card; _showState doesn't update these two, so a change of editable() reaches
    // them through _rebuildCards.
    edit->setEnabled(_list.editable());
    remove->setEnabled(_list.editable());
    foot->addWidget(edit);
    foot->addWidget(remove);
    column->addLayout(foot);

    // The handlers keep the serial and not the item, because a save may have replaced _list by the
    // time of the click.
    const quint64 serial = item.serial;
    connect(edit, &QPushButton::clicked, this,
            [this, serial] { launch(handleEditContactTap(serial), QStringLiteral("edit alarm contact")); });
    connect(remove, &QPushButton::clicked, this,
            [this, serial] { launch(handleDeleteContactTap(serial), QStringLiteral("delete alarm contact")); });
    return frame;
}

QCoro::Task<> AlarmConfigurePage::handleAddContactTap()
{
    if (!_list.editable())
        co_return;
    const LifeGuard guard(this);
    auto contact = co_await AlarmContactEditor::show(this, _services.clock(), std::nullopt);
    if (!guard || !contact)
        co_return;
    // Given only after a confirmation, so a closed sheet uses up no id.
    contact->id = generateShortId(ShortIdType::id, _services.clock());
    const AlarmContact added = *contact;
    // The function holds its own copy of the contact, since it may wait in the queue long after
    // this coroutine has ended.
    _enqueue({[added](AlarmContactsList& list) { return list.withAdded(added); }, SaveKind::change});
}

QCoro::Task<> AlarmConfigurePage::handleEditContactTap(quint64 serial)
{
    const AlarmContactsList::Item* item = _list.item(serial);
    if (!item || !_list.editable())
        co_return;
    const LifeGuard guard(this);
    // Copied before the wait: `item` points into _list, which a save finishing while the sheet is
    // open replaces.
    const AlarmContact initial = item->contact;
    const auto contact = co_await AlarmContactEditor::show(this, _services.clock(), initial);
    if (!guard || !contact)
        co_return;
    const AlarmContact edited = *contact;
    _enqueue({[serial, edited](AlarmContactsList& list) { return list.withEdited(serial, edited); }, SaveKind::change});
}

// Asks first, then queues the removal by serial. The message is put together before the dialog
// opens, so `item` isn't used after the wait, when it may no longer be valid.
QCoro::Task<> AlarmConfigurePage::handleDeleteContactTap(quint64 serial)
{
    const AlarmContactsList::Item* item = _list.item(serial);
    if (!item || !_list.editable())
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest request;
    request.title = t.deleteContactTitle();
    request.message = t.deleteContactText(item->contact.name.value_or(QStringLiteral("-")));
    request.confirmText = t.deleteAction();
    request.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    if (!yes || !guard)
        co_return;
    _enqueue({[serial](AlarmContactsList& list) { return list.without(serial); }, SaveKind::removal});
}

// Starts _runSaves only when none is active; a running one takes the new entry on its next turn.
// This works because _runSaves sets _saving before its first wait.
void AlarmConfigurePage::_enqueue(PendingSave save)
{
    _pending.append(std::move(save));
    if (!_saving)
        launch(_runSaves(), QStringLiteral("save alarm contacts"));
}

// Writes the queued changes in order. With one contact stored and two adds queued, the first save
// writes two contacts and the second three; if the first fails, _list stays at one and the second
// writes two.
QCoro::Task<> AlarmConfigurePage::_runSaves()
{
    const LifeGuard guard(this);
    _saving = true;
    while (!_pending.isEmpty()) {
        const PendingSave next = _pending.takeFirst();
        // Built only now, from the list the save before this one left.
        const auto list = next.build(_list);
        // No list means nothing to write for this entry, so it is dropped without a request or a
        // toast.
        if (!list)
            continue;
        const bool saved =
            co_await AlarmContactStore::save(_services.cloud(), _project.id, AlarmContactsList::contactsOf(*list));
        if (!guard)
            co_return;
        const auto& t = l10n::AppL10n::of();
        const bool removal = next.kind == SaveKind::removal;
        if (saved) {
            // Done only after a successful write, so a failed save leaves the list and the cards
            // as they were.
            _list.replace(*list);
            _rebuildCards();
            showToast(this, removal ? t.contactDeleted() : t.alarmConfigSaved(), _services.clock(), ToastKind::success);
        } else {
            showToast(this, removal ? t.contactDeleteFailed() : t.contactSaveFailed(), _services.clock(),
                      ToastKind::failure);
        }
    }
    // No wait lies between the last check of the queue and this line, so an entry can't arrive
    // unseen in between and be left without a runner.
    _saving = false;
}

}  // namespace client
