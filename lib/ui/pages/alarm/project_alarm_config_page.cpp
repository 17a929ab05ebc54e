/*
 * Edits a project's alarm thresholds and alarm contacts on one page and stores both with a single
 * Save. Two reads run side by side behind a spinner: one feeds _thresholdSettingController, the
 * other _config. The contact handlers then change _config in memory only, and handleSave has it
 * join both parts into one set of attributes, writes them and leaves the page. A failed or
 * unreadable contact read locks the contacts until a retry succeeds. _showState and
 * _rebuildContacts redraw the page from these members and have to run after they change.
 */
#include "ui/pages/alarm/project_alarm_config_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/project/alarm_contact_store.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/elided_label.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/pages/alarm/alarm_contact_editor.h"
#include "ui/pages/alarm/threshold_setting.h"
#include "ui/shell/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

constexpr int kColumnMaxWidth = 760;
const QColor kErrorInk(0xF5, 0x3F, 0x3F);

// A refusal of ours whose text the toast shows as it is.
class AlarmConfigFailure final : public std::runtime_error, public UserFacingError {
public:
    // Keeps the text twice: as UTF-8 for what(), which goes to the log, and as a QString for the
    // toast.
    explicit AlarmConfigFailure(const QString& text) : std::runtime_error(text.toStdString()), _text(text) {}
    [[nodiscard]] QString userText() const override { return _text; }

private:
    QString _text;
};

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("alarmConfigCard"));
    // The selector names the frame by its object name, because a bare rule would pass the border
    // and background on to the widgets inside.
    frame->setStyleSheet(
        QStringLiteral("#alarmConfigCard { background: white; border: 1px solid #E5E6EB; border-radius: 10px; }"));
    return frame;
}

QWidget* cardTitle(Glyph glyph, const QColor& ink, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(glyphLabel(glyph, 20, ink, row));
    auto* label = new QLabel(text, row);
    QFont bold = label->font();
    bold.setBold(true);
    // Relative to the current font, so a 10 point base gives an 11 point title and follows a
    // different application font.
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    label->setFont(bold);
    line->addWidget(label, 1);
    return row;
}

// Starts hidden and without text; _showState fills and shows it once its error is set.
QLabel* errorLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorInk.name()));
    label->hide();
    return label;
}

}  // namespace

// The initialisers build on each other: the controller takes _allEnabledMetrics and _config reads
// _project, so the class must declare those two members ahead of the ones that use them. _config
// starts with the contacts that came with the project, or with none, and a good read replaces
// them.
ProjectAlarmConfigPage::ProjectAlarmConfigPage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _project(std::move(project)),
      _allEnabledMetrics(enabledMonitoringMetrics(services.tbClient().sysDictionaries())),
      _thresholdSettingController(new ThresholdSettingController(_allEnabledMetrics, this)),
      _config(_project.externalAlarmContacts.value_or(QList<AlarmContact>()))
{
    const auto& t = l10n::AppL10n::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.alarmConfigTitle(_project.name), this);
    outer->addWidget(_bar);

    _spinner = new Spinner(36, palette().color(QPalette::Highlight), 3, &services.clock(), this);
    // Spinner and scroll area take the same stretch in the outer column; _showState shows exactly
    // one of them, so the visible one gets the whole space.
    outer->addWidget(_spinner, 1, Qt::AlignCenter);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll, 1);
    auto* body = new QWidget(_scroll);
    auto* centring = new QHBoxLayout(body);
    auto* content = new QWidget(body);
    // Caps the line length in a wide window; the layout centres the column in the room that
    // remains.
    content->setMaximumWidth(kColumnMaxWidth);
    centring->addWidget(content, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    QFrame* thresholds = card(content);
    auto* thresholdColumn = new QVBoxLayout(thresholds);
    thresholdColumn->setContentsMargins(14, 12, 14, 14);
    thresholdColumn->addWidget(cardTitle(Glyph::notification, kErrorInk, t.alarmThresholdSettings(), thresholds));
    auto* notice = new QFrame(thresholds);
    notice->setStyleSheet(QStringLiteral("background: #FFF7E6; border-radius: 6px;"));
    auto* noticeLine = new QHBoxLayout(notice);
    noticeLine->addWidget(glyphLabel(Glyph::info, 16, QColor(0xD4, 0x6B, 0x08), notice));
    auto* noticeText = new QLabel(t.thresholdSyncNotice(), notice);
    noticeText->setWordWrap(true);
    noticeText->setStyleSheet(QStringLiteral("color: #D46B08;"));
    noticeLine->addWidget(noticeText, 1);
    thresholdColumn->addWidget(notice);
    _thresholdErrorLabel = errorLabel(thresholds);
    thresholdColumn->addWidget(_thresholdErrorLabel);
    _noMetrics = new QLabel(t.noConfigurableMetrics(), thresholds);
    _noMetrics->setAlignment(Qt::AlignCenter);
    thresholdColumn->addWidget(_noMetrics);
    // With no enabled metric there is nothing to set, so no table is made and the _noMetrics text
    // takes its place.
    if (!_allEnabledMetrics.isEmpty()) {
        _table = new ThresholdSetting(*_thresholdSettingController, _allEnabledMetrics, thresholds);
        thresholdColumn->addWidget(_table);
    }
    _noMetrics->setVisible(_table == nullptr);
    column->addWidget(thresholds);

    QFrame* contacts = card(content);
    auto* contactColumn = new QVBoxLayout(contacts);
    contactColumn->setContentsMargins(14, 12, 14, 14);
    contactColumn->addWidget(cardTitle(Glyph::person, palette().color(QPalette::Highlight), t.alarmContacts(), contacts));
    auto* errorLine = new QHBoxLayout;
    _contactsErrorLabel = errorLabel(contacts);
    _retryContacts = new QPushButton(t.kitRetry(), contacts);
    // Hidden until _showState finds the contacts locked.
    _retryContacts->hide();
    errorLine->addWidget(_contactsErrorLabel, 1);
    errorLine->addWidget(_retryContacts);
    contactColumn->addLayout(errorLine);
    // A separate parent for the cards, so the placeholder and the Add button aren't among the
    // children that contactCards() looks through.
    _contactList = new QWidget(contacts);
    _contactRows = new QVBoxLayout(_contactList);
    _contactRows->setContentsMargins(0, 0, 0, 0);
    _contactRows->setSpacing(8);
    contactColumn->addWidget(_contactList);
    _noContacts = new QLabel(t.noContactsAddOne(), contacts);
    _noContacts->setAlignment(Qt::AlignCenter);
    _noContacts->setMinimumHeight(56);
    _noContacts->setStyleSheet(QStringLiteral("border: 1px dashed #C9CDD4; border-radius: 6px; color: #86909C;"));
    contactColumn->addWidget(_noContacts);
    _addContact = new QPushButton(glyphIcon(Glyph::plus, 16, palette().color(QPalette::Highlight)), t.addContact(),
                                  contacts);
    _addContact->setMinimumHeight(38);
    contactColumn->addWidget(_addContact);
    column->addWidget(contacts);
    column->addStretch(1);
    _scroll->setWidget(body);

    // Placed in the outer column and not in the scroll area, so Save stays in view however long
    // the page gets.
    _save = new QPushButton(t.save(), this);
    _save->setDefault(true);
    _save->setMinimumHeight(44);
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(16, 8, 16, 12);
    saveRow->addWidget(_save);
    outer->addLayout(saveRow);

    connect(_save, &QPushButton::clicked, this, [this] { launch(handleSave(), QStringLiteral("alarm config save")); });
    connect(_addContact, &QPushButton::clicked, this,
            [this] { launch(handleAddContactTap(), QStringLiteral("add alarm contact")); });
    connect(_retryContacts, &QPushButton::clicked, this, &ProjectAlarmConfigPage::_retryContactsLoad);

    _rebuildContacts();
    _showState();
    // Comes last, since the load runs up to its first wait inside this call and needs the finished
    // widgets and _config.
    launch(_loadPageData(), QStringLiteral("alarm config"));
}

ProjectAlarmConfigPage::~ProjectAlarmConfigPage()
{
    // The controller is a child of this page and is deleted only after this body, when the QWidget
    // part is torn down, so it is still whole here.
    _thresholdSettingController->dispose();
}

// Matches the object name set in _contactCard; the two must stay the same, or _rebuildContacts
// would keep the old cards and add the new ones below them.
QList<QWidget*> ProjectAlarmConfigPage::contactCards() const
{
    return _contactList->findChildren<QWidget*>(QStringLiteral("alarmContactItem"), Qt::FindDirectChildrenOnly);
}

// Runs both reads and reveals the page when the slower one has ended. A failed read doesn't hold
// the page back: it leaves its message in _thresholdError or _contactsError, and the rest stays
// usable.
QCoro::Task<> ProjectAlarmConfigPage::_loadPageData()
{
    const LifeGuard guard(this);
    _thresholdError.reset();
    _contactsError.reset();
    // Both start before either is awaited, so they run side by side.
    QCoro::Task<> thresholds = _loadThresholdData();
    QCoro::Task<> contacts = _loadContactsData();
    // Each catches its own failures; only Cancelled comes out, and only after both ended.
    std::exception_ptr cancelled;
    try {
        co_await thresholds;
    } catch (const Cancelled&) {
        // Kept for later, because letting it out here would end this coroutine without waiting for
        // the contacts.
        cancelled = std::current_exception();
    }
    co_await contacts;
    if (cancelled)
        std::rethrow_exception(cancelled);
    if (!guard)
        co_return;
    // Cleared here and set nowhere else in this code, so a later retry of the contacts runs
    // without bringing the spinner back.
    _loading = false;
    _showState();
}

QCoro::Task<> ProjectAlarmConfigPage::_loadThresholdData()
{
    // Without metrics there are no keys to ask for, so the request is skipped.
    if (_allEnabledMetrics.isEmpty())
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // Local copies live in the coroutine frame, so the arguments of the request don't depend on
    // the page surviving the wait.
    const cloud::EntityId entity = _project.id;
    const QStringList keys = _thresholdSettingController->attributeKeys();
    try {
        const cloud::AttributeKvEntries entries =
            co_await _services.cloud().getAttributeService().getAttributeKvEntries(entity, keys);
        if (guard)
            _thresholdSettingController->applyAttributeEntries(entries);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // Logged before the guard is tested, so a failure still leaves a trace when the page has
        // been closed meanwhile.
        logFailure(QStringLiteral("加载项目阈值设置失败: "), e, WithStack::no);
        if (!guard)
            co_return;
        _thresholdError = t.thresholdLoadFailed();
        showToast(this, *_thresholdError, _services.clock(), ToastKind::failure);
        _showState();
    }
}

// Reads the contacts for the first load and for each retry. Every call takes the next generation
// number, and an answer counts only if its number is still the latest: if two retries get 2 and 3,
// the answer to 2 is dropped whenever it comes in, even after the one to 3.
QCoro::Task<> ProjectAlarmConfigPage::_loadContactsData()
{
    const LifeGuard guard(this);
    const quint64 generation = ++_contactsGeneration;
    const auto& t = l10n::AppL10n::of();
    try {
        const StoredAlarmContacts stored = co_await AlarmContactStore::queryByAssetId(_services.cloud(), _project.id);
        if (!guard || generation != _contactsGeneration)
            co_return;
        if (stored.unreadable) {
            _contactsError = t.contactsUnreadable();
            // Locking turns off Add, Edit and Delete, so a list that couldn't be read isn't edited
            // as if it were the stored one.
            _config.setContactsLocked(true);
            showToast(this, *_contactsError, _services.clock(), ToastKind::failure);
        } else {
            // A good read takes back what an earlier failure left behind: its message and the
            // lock.
            _contactsError.reset();
            _config.setContactsLocked(false);
            _config.replaceLoaded(stored.contacts);
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载项目告警联系人失败: "), e, WithStack::no);
        // The same test as after a success, so a late failure can't lock a list that a newer read
        // has already loaded.
        if (!guard || generation != _contactsGeneration)
            co_return;
        _contactsError = t.contactsLoadFailed();
        _config.setContactsLocked(true);
        showToast(this, *_contactsError, _services.clock(), ToastKind::failure);
    }
    // Runs after a failure as well, because the card buttons take the lock into account only when
    // they are built.
    _rebuildContacts();
    _showState();
}

// Repeats the contact read alone; threshold values already entered in the table are not loaded
// over.
void ProjectAlarmConfigPage::_retryContactsLoad()
{
    launch(_loadContactsData(), QStringLiteral("alarm contacts"));
}

// Brings the widgets in line with _loading, _saving, the two error texts and the contact lock.
// Retry follows the lock and not the error text, and Save depends on _loading and _saving alone,
// so locked contacts don't disable it.
void ProjectAlarmConfigPage::_showState()
{
    _spinner->setVisible(_loading);
    _scroll->setVisible(!_loading);
    _save->setEnabled(!_loading && !_saving);
    _thresholdErrorLabel->setText(_thresholdError.value_or(QString()));
    _thresholdErrorLabel->setVisible(_thresholdError.has_value());
    _contactsErrorLabel->setText(_contactsError.value_or(QString()));
    _contactsErrorLabel->setVisible(_contactsError.has_value());
    _retryContacts->setVisible(_config.contactsLocked());
    _addContact->setEnabled(!_config.contactsLocked());
}

// The flag and the Save button change together here, so the button can't stay enabled while a
// write is out.
void ProjectAlarmConfigPage::_setSaving(bool saving)
{
    _saving = saving;
    _showState();
}

// Builds one contact's card from the item as it is now. A changed contact or lock shows up only
// after _rebuildContacts has made new cards.
QWidget* ProjectAlarmConfigPage::_contactCard(const ProjectAlarmConfig::Item& item, QWidget* parent)
{
    const auto& t = l10n::AppL10n::of();
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("alarmContactItem"));
    frame->setStyleSheet(QStringLiteral("#alarmContactItem { background: #F7F8FA; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 8, 12, 8);
    auto* first = new QHBoxLayout;
    auto* headline = new ElidedLabel(frame);
    headline->setText(contactHeadline(item.contact));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    first->addWidget(headline, 1);
    auto* edit = new QPushButton(t.contactEdit(), frame);
    edit->setObjectName(QStringLiteral("contactEdit"));
    edit->setFlat(true);
    edit->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    auto* remove = new QPushButton(t.deleteAction(), frame);
    remove->setObjectName(QStringLiteral("contactDelete"));
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorInk.name()));
    const bool editable = !_config.contactsLocked();
    edit->setEnabled(editable);
    remove->setEnabled(editable);
    first->addWidget(edit);
    first->addWidget(remove);
    column->addLayout(first);
    auto* severities = new QLabel(t.alarmSeverityPrefix() + contactSeveritiesText(item.contact, t), frame);
    severities->setTextFormat(Qt::PlainText);
    column->addWidget(severities);
    // The serial is copied into the handlers because the item itself may have been replaced or
    // removed before the click.
    const quint64 serial = item.serial;
    connect(edit, &QPushButton::clicked, this,
            [this, serial] { launch(handleEditContactTap(serial), QStringLiteral("edit alarm contact")); });
    connect(remove, &QPushButton::clicked, this,
            [this, serial] { launch(handleDeleteContactTap(serial), QStringLiteral("delete alarm contact")); });
    return frame;
}

// Deletes the old cards immediately, so contactCards() never returns old and new ones together,
// and shows the placeholder when the list is empty.
void ProjectAlarmConfigPage::_rebuildContacts()
{
    for (QWidget* old : contactCards())
        delete old;
    for (const auto& item : _config.items())
        _contactRows->addWidget(_contactCard(item, _contactList));
    _noContacts->setVisible(_config.items().isEmpty());
}

// Adds to _config only; the contact reaches the platform with the next handleSave. The cards are
// redrawn just when add() reports a change.
QCoro::Task<> ProjectAlarmConfigPage::handleAddContactTap()
{
    if (_config.contactsLocked())
        co_return;
    const LifeGuard guard(this);
    const auto contact = co_await AlarmContactEditor::show(this, _services.clock(), std::nullopt);
    if (!guard || !contact)
        co_return;
    if (_config.add(*contact))
        _rebuildContacts();
}

QCoro::Task<> ProjectAlarmConfigPage::handleEditContactTap(quint64 serial)
{
    const ProjectAlarmConfig::Item* item = _config.item(serial);
    if (!item || _config.contactsLocked())
        co_return;
    const LifeGuard guard(this);
    // Taken before the wait, since `item` points into _config and may not outlive a change of the
    // list while the sheet is open.
    const AlarmContact initial = item->contact;
    const auto contact = co_await AlarmContactEditor::show(this, _services.clock(), initial);
    if (!guard || !contact)
        co_return;
    if (_config.edit(serial, *contact))
        _rebuildContacts();
}

QCoro::Task<> ProjectAlarmConfigPage::handleDeleteContactTap(quint64 serial)
{
    const ProjectAlarmConfig::Item* item = _config.item(serial);
    if (!item || _config.contactsLocked())
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // A blank name is treated like a missing one, so the question shows "-" in both cases.
    const QString name = item->contact.name ? item->contact.name->trimmed() : QString();
    ConfirmRequest request;
    request.title = t.deleteContactTitle();
    request.message = t.deleteContactText(name.isEmpty() ? QStringLiteral("-") : name);
    request.confirmText = t.deleteAction();
    request.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    if (!yes || !guard)
        co_return;
    // Looked up again by serial after the dialog, and the cards stay as they are if remove()
    // reports that nothing changed.
    if (_config.remove(serial))
        _rebuildContacts();
}

// Plans, writes and leaves the page. A refused plan or a failed write ends in a toast with the
// page still open and the input kept, so the user can correct it and save again.
QCoro::Task<> ProjectAlarmConfigPage::handleSave()
{
    // Save is disabled in these states too, but the method is public and can be called without the
    // button.
    if (_saving || _loading)
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // Settles what to write before the first wait. The plan is either a text that says why it
    // can't be saved or the attributes as JSON; with a text, nothing is sent.
    const auto plan = _config.planSave(*_thresholdSettingController, _allEnabledMetrics, t);
    if (const auto* refusal = std::get_if<QString>(&plan)) {
        showToast(this, *refusal, _services.clock());
        co_return;
    }
    const Json attributes = std::get<Json>(plan);
    _setSaving(true);
    const cloud::EntityId entity = _project.id;
    const QString scope = QStringLiteral("SERVER_SCOPE");
    try {
        const bool written =
            co_await _services.cloud().getAttributeService().saveEntityAttributesV2(entity, scope, attributes);
        // A refusal comes back as false and not as an exception; throwing here sends it through
        // the same log, toast and reset as a failed request.
        if (!written)
            throw AlarmConfigFailure(t.alarmConfigWriteRefused());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("保存项目阈值设置失败: "), e, WithStack::no);
        // Only the toast and the button need the page; the log entry above is written either way.
        if (guard) {
            showFailureToast(this, t.alarmConfigSaveFailed(), e, _services.clock());
            _setSaving(false);
        }
        co_return;
    }
    if (!guard)
        co_return;
    // Saving ends and the toast is shown before the pop, because the page may be gone afterwards.
    _setSaving(false);
    showToast(this, t.alarmConfigSaved(), _services.clock(), ToastKind::success);
    // The last step, with nothing touching the page after it. The value true goes back as the
    // page's result, and without a router around it the page simply stays open.
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, QVariant(true));
}

}  // namespace client
