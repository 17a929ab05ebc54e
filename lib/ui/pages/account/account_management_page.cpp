/*
 * Shows the user's profile, a password form and, for vendors, two settings switches in one
 * scrolling column. The constructor builds the password card, draws the page and then launches the
 * user load, whose end stores the user and draws again. _redraw is where state becomes visible: it
 * derives _view and replaces the other cards, but leaves the password card in place so that typed
 * text survives. The coroutines for loading, changing the password and logging out hold a QPointer
 * to the page and check it after waiting, before they touch members or show a toast.
 */
#include "ui/pages/account/account_management_page.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/change_password.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/centred_column.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMaxWidth = 560;
constexpr int kAvatar = 56;
const QColor kWarning(0xFF7D00);
const QColor kSuccess(0x00B42A);
const QColor kDanger(0xF53F3F);

// Plain text is forced because QLabel otherwise guesses the format, and a user or organization
// name such as "<b>x</b>" would be shown as markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The object name is what roleTags() searches for. A caller that uses the frame for something else
// gives the label another name afterwards, as the syncing label does.
QLabel* tag(const QString& text, const QColor& color, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("accountTag"));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 4px;"
                                        " padding: 1px 6px; }")
                             .arg(color.name()));
    return label;
}

QWidget* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("accountCard"));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

// Lays out the bar above a scroll area and fills the column through _redraw. The password card
// must exist before that first call, which inserts it and sets its button, and the load is
// launched last because it redraws as well.
AccountManagementPage::AccountManagementPage(AppServices& services, QWidget* parent)
    : QWidget(parent), _services(services), _login(services.tbClient())
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    outer->addWidget(_bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 8, 16, 16);
    _column = addCentredColumn(centre, holder, kMaxWidth, 10);
    // The stretch goes in before any card, so the cards inserted at 0 to 3 stay above it and are
    // held at the top.
    _column->addStretch(1);
    scroll->setWidget(holder);

    _passwordCard = _buildPasswordCard();
    // A change of the configuration redraws the page, which is how the switches come to show the
    // new state.
    connect(&services.config(), &app::AppConfigBloc::stateChanged, this, &AccountManagementPage::_redraw);
    _redraw();
    launch(_loadCurrentUser(), QStringLiteral("load the account's user"));
}

// Empties the password fields while they still exist: QWidget deletes its children only after this
// body has run.
AccountManagementPage::~AccountManagementPage()
{
    for (QLineEdit* field : {_current, _new, _confirm})
        field->clear();
}

// Tests isHidden() instead of isVisible(), so the answer follows the loading state even while the
// page itself is not on screen.
bool AccountManagementPage::showsSyncing() const
{
    return _syncing && !_syncing->isHidden();
}

QString AccountManagementPage::initialText() const
{
    return _initial->text();
}

QString AccountManagementPage::headlineText() const
{
    return _headline->text();
}

// Row 0 is the user name and row 1 the organization, in the order _buildBasicInfoCard fills them;
// other values are outside the array.
QString AccountManagementPage::rowText(int row) const
{
    return _rows[row]->text();
}

// Empty for a user without roles, because the placeholder label shown then does not carry the
// tag's object name.
QList<QLabel*> AccountManagementPage::roleTags() const
{
    return _roles ? _roles->findChildren<QLabel*>(QStringLiteral("accountTag")) : QList<QLabel*>();
}

// A language change rebuilds the password card with new texts and lets _redraw do the rest. The
// new card goes back to its old index before _redraw runs, so _redraw finds it in the column and
// does not insert it again.
void AccountManagementPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The password card keeps what was typed: only the others are built again.
        const int at = _column->indexOf(_passwordCard);
        _column->removeWidget(_passwordCard);
        QWidget* old = _passwordCard;
        // Read before _buildPasswordCard, which points the three members at new, empty fields.
        const QString typed[] = {_current->text(), _new->text(), _confirm->text()};
        _passwordCard = _buildPasswordCard();
        _current->setText(typed[0]);
        _new->setText(typed[1]);
        _confirm->setText(typed[2]);
        _column->insertWidget(at, _passwordCard);
        old->deleteLater();
        _redraw();
    }
    QWidget::changeEvent(event);
}

// ---- loading the user ---------------------------------------------------------------------

QCoro::Task<> AccountManagementPage::_loadCurrentUser()
{
    // Becomes null when the page is destroyed during the wait below.
    QPointer<AccountManagementPage> self(this);
    if (!_login.loggedIn()) {
        debugLog(QStringLiteral("_loadCurrentUser：未登录，无法获取用户信息"));
        // Without a login there is nothing to load: the syncing label goes away and no failure is
        // reported.
        _loading = false;
        _redraw();
        co_return;
    }
    debugLog(QStringLiteral("_loadCurrentUser：正在加载用户信息"));
    TbClientService& login = _login;
    std::optional<cloud::User> user = co_await login.syncCurrentUser(true);
    debugLog(QStringLiteral("_loadCurrentUser：加载结束"));
    if (!self)
        co_return;
    _user = std::move(user);
    // Cleared with or without a user, so a failed load does not leave the syncing label up; the
    // toast below reports the failure.
    _loading = false;
    _redraw();
    if (!_user)
        showToast(this, l10n::AppL10n::of().accountLoadUserFailed(), _services.clock(), ToastKind::failure);
}

// ---- the password ---------------------------------------------------------------------------

QCoro::Task<> AccountManagementPage::_handleChangePassword()
{
    // The button is disabled while a change runs, and this check also stops a call that was
    // already on its way. _submitting is set before the first wait, so two calls cannot both pass.
    if (_submitting)
        co_return;
    QPointer<AccountManagementPage> self(this);
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const auto& t = l10n::AppL10n::of();
    const QString current = _current->text();
    const QString next = _new->text();
    // Holds the text to show when the form cannot be sent. Returning here leaves _submitting false
    // and the fields as typed.
    if (const auto problem = passwordFormProblem(current, next, _confirm->text(), t)) {
        showToast(this, *problem, _services.clock(), ToastKind::text);
        co_return;
    }
    // Set before the redraw, which reads it to disable the button and change its text.
    _submitting = true;
    _redraw();
    Clock& clock = _services.clock();
    // Filled in by the handler and used after it: the log line is written even when the page has
    // gone, while the toast needs the page.
    std::optional<QString> failure;
    try {
        co_await cloud::changePassword(_login.client(), current, next);
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (failure)
        debugLog(QStringLiteral("修改密码失败: ") + *failure);
    if (!self)
        co_return;
    if (failure) {
        showToast(this, l10n::AppL10n::of().accountChangePasswordFailed() + *failure, clock, ToastKind::failure);
    } else {
        // Only a success empties the fields; after a failure the input stays for another try.
        for (QLineEdit* field : {_current, _new, _confirm})
            field->clear();
        showToast(this, l10n::AppL10n::of().accountPasswordChanged(), clock, ToastKind::success);
    }
    // Reached after success and failure alike, so the button becomes usable again.
    _submitting = false;
    _redraw();
}

// ---- logging out ----------------------------------------------------------------------------

QCoro::Task<> AccountManagementPage::_handleLogout()
{
    QPointer<AccountManagementPage> self(this);
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest ask;
    ask.title = t.accountLogOutTitle();
    ask.message = t.accountLogOutMessage();
    // Stops when the user declines and also when the page was destroyed while the dialog was open.
    if (!co_await dialogsFor(this).confirm(this, std::move(ask)) || !self)
        co_return;
    TbClientService& login = _login;
    Clock& clock = _services.clock();
    std::optional<QString> failure;
    try {
        co_await login.logout();
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (failure)
        debugLog(QStringLiteral("登出失败: ") + *failure);
    if (!self)
        co_return;
    if (failure) {
        showToast(this, l10n::AppL10n::of().accountLogOutFailed() + *failure, clock, ToastKind::failure);
        co_return;
    }
    // The page leaves only after a successful logout; a failed one has returned above and keeps it
    // open. Without a router nothing is popped.
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, true);
}

// ---- the views --------------------------------------------------------------------------------

void AccountManagementPage::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    _bar->setTitle(t.accountManagement());
    // Computed first, because the card builders below read their texts and roles from _view.
    _view = AccountView::of(_user, _login.client().authUser());
    // Walks the addresses of the members, so each pointer can be reset to null along with its
    // card. The old card is hidden at once because deleteLater() keeps it alive until the event
    // loop runs, and out of the layout it would still be drawn over the page.
    for (QWidget** built : {&_profileCard, &_infoCard, &_otherCard}) {
        if (*built) {
            _column->removeWidget(*built);
            (*built)->hide();
            (*built)->deleteLater();
            *built = nullptr;
        }
    }
    // These pointed into the cards just dropped. The switches are made again only for a vendor, so
    // without the reset they would dangle for other users.
    _roles = nullptr;
    _advanced = nullptr;
    _debug = nullptr;
    _profileCard = _buildProfileCard();
    _infoCard = _buildBasicInfoCard();
    _column->insertWidget(0, _profileCard);
    _column->insertWidget(1, _infoCard);
    // True on the first draw only. Later the card is still in the column, and the two inserts
    // above push it back to index 2, ahead of the vendor card at 3.
    if (_column->indexOf(_passwordCard) < 0)
        _column->insertWidget(2, _passwordCard);
    if (_view.vendor) {
        _otherCard = _buildOtherSettingsCard();
        _column->insertWidget(3, _otherCard);
    }
    // Applied on every redraw, since changeEvent may have built a new, enabled button while a
    // change is still being submitted.
    _change->setEnabled(!_submitting);
    _change->setText(_submitting ? t.accountSubmitting() : t.accountChangePassword());
}

// Builds the card from _view and _loading, and sets the members behind initialText(),
// headlineText() and showsSyncing() to the new labels.
QWidget* AccountManagementPage::_buildProfileCard()
{
    const auto& t = l10n::AppL10n::of();
    QWidget* box = card(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    _initial = plainLabel(_view.initial, box);
    _initial->setObjectName(QStringLiteral("accountInitial"));
    _initial->setFixedSize(kAvatar, kAvatar);
    _initial->setAlignment(Qt::AlignCenter);
    const QColor accent = palette().color(QPalette::Highlight);
    // The radius is half of the fixed size, 56 / 2 = 28, which turns the square label into a
    // circle.
    _initial->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: %2px;"
                                           " font-size: 22px; font-weight: bold; }")
                                .arg(accent.name())
                                .arg(kAvatar / 2));
    row->addWidget(_initial);
    auto* texts = new QVBoxLayout;
    _headline = plainLabel(_view.headline, box);
    _headline->setObjectName(QStringLiteral("accountHeadline"));
    QFont bold = _headline->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _headline->setFont(bold);
    texts->addWidget(_headline);
    _syncing = tag(t.accountSyncingProfile(), kWarning, box);
    _syncing->setObjectName(QStringLiteral("accountSyncing"));
    _syncing->setVisible(_loading);
    texts->addWidget(_syncing, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    _logout = new QPushButton(glyphIcon(Glyph::power, 16, kDanger), t.accountLogOut(), box);
    _logout->setObjectName(QStringLiteral("accountLogOut"));
    _logout->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px;"
                                          " padding: 6px 12px; }")
                               .arg(kDanger.name()));
    connect(_logout, &QPushButton::clicked, this, [this] { launch(_handleLogout(), QStringLiteral("log out")); });
    row->addWidget(_logout, 0, Qt::AlignVCenter);
    return box;
}

// Builds a line each for the user name and the organization, then the role tags. The content
// starts without a parent and is handed to _buildSectionCard, which gives it one.
QWidget* AccountManagementPage::_buildBasicInfoCard()
{
    const auto& t = l10n::AppL10n::of();
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    const std::pair<QString, QString> texts[] = {{t.accountUsername(), _view.userName},
                                                 {t.accountOrganization(), _view.organization}};
    for (int i = 0; i < 2; ++i) {
        auto* line = new QHBoxLayout;
        line->addWidget(plainLabel(texts[i].first, content));
        line->addStretch(1);
        _rows[i] = plainLabel(texts[i].second, content);
        line->addWidget(_rows[i]);
        rows->addLayout(line);
    }
    auto* roleLine = new QHBoxLayout;
    roleLine->addWidget(plainLabel(t.accountRole(), content));
    roleLine->addStretch(1);
    _roles = new QWidget(content);
    auto* tags = new QHBoxLayout(_roles);
    tags->setContentsMargins(0, 0, 0, 0);
    tags->setSpacing(6);
    // A user without roles gets one plain placeholder, and the loop below then adds nothing.
    if (_view.roles.isEmpty())
        tags->addWidget(plainLabel(kNoValue, _roles));
    // Admin roles take the warning colour, others the success colour.
    for (const QString& role : _view.roles)
        tags->addWidget(tag(role, isAdminRole(role) ? kWarning : kSuccess, _roles));
    roleLine->addWidget(_roles);
    rows->addLayout(roleLine);
    return _buildSectionCard(content, t.accountBasicInfo());
}

// Calling this replaces _current, _new, _confirm and _change, so whoever calls it again must save
// the typed text first, as changeEvent does.
QWidget* AccountManagementPage::_buildPasswordCard()
{
    const auto& t = l10n::AppL10n::of();
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    _current = _buildPasswordInput(rows, t.accountCurrentPassword(), t.accountCurrentPasswordHint());
    _new = _buildPasswordInput(rows, t.accountNewPassword(), t.accountNewPasswordHint());
    _confirm = _buildPasswordInput(rows, t.accountConfirmPassword(), t.accountConfirmPasswordHint());
    auto* divider = new QHBoxLayout;
    // Gives line, tip, line: the tip is added after the first pass only, and equal stretch on both
    // lines keeps it centred.
    for (int side = 0; side < 2; ++side) {
        auto* line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        divider->addWidget(line, 1);
        if (side == 0)
            divider->addWidget(plainLabel(t.accountSecurityTip(), content));
    }
    rows->addLayout(divider);
    QLabel* tip = plainLabel(t.accountPasswordTip(), content);
    tip->setWordWrap(true);
    tip->setForegroundRole(QPalette::PlaceholderText);
    rows->addWidget(tip);
    _change = new QPushButton(t.accountChangePassword(), content);
    _change->setObjectName(QStringLiteral("accountChangePassword"));
    _change->setDefault(true);
    connect(_change, &QPushButton::clicked, this,
            [this] { launch(_handleChangePassword(), QStringLiteral("change the password")); });
    rows->addWidget(_change, 0, Qt::AlignRight);
    return _buildSectionCard(content, t.accountPasswordSecurity(), t.accountPasswordSubtitle());
}

// Shows the switches as the configuration has them now; they are not updated in place but built
// anew by _redraw when it changes.
QWidget* AccountManagementPage::_buildOtherSettingsCard()
{
    const auto& t = l10n::AppL10n::of();
    const app::AppConfig& config = _services.config().state();
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    // Sets the state before the caller connects toggled, so building the card does not write the
    // configuration back. The box is returned for the caller to name and connect.
    auto addSwitch = [&](const QString& label, const QString& hint, bool on) {
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(plainLabel(label, content));
        QLabel* described = plainLabel(hint, content);
        described->setWordWrap(true);
        described->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(described);
        line->addLayout(texts, 1);
        auto* box = new QCheckBox(content);
        box->setChecked(on);
        line->addWidget(box, 0, Qt::AlignVCenter);
        rows->addLayout(line);
        return box;
    };
    // An option that was never set shows as off.
    _advanced = addSwitch(t.accountAdvancedMode(), t.accountAdvancedModeHint(), config.advancedMode.value_or(false));
    _advanced->setObjectName(QStringLiteral("accountAdvancedMode"));
    _debug = addSwitch(t.accountDebugMode(), t.accountDebugModeHint(), config.debugMode.value_or(false));
    _debug->setObjectName(QStringLiteral("accountDebugMode"));
    // Queued: the switch that is clicked is rebuilt by the change it makes.
    connect(_advanced, &QCheckBox::toggled, this, [this](bool on) {
        // The page is the context of the queued call, so Qt drops the call if the page is
        // destroyed before it is delivered.
        QMetaObject::invokeMethod(this, [this, on] { _services.config().switchAdvancedMode(on); }, Qt::QueuedConnection);
    });
    connect(_debug, &QCheckBox::toggled, this, [this](bool on) {
        QMetaObject::invokeMethod(this, [this, on] { _services.config().switchDebugMode(on); }, Qt::QueuedConnection);
    });
    return _buildSectionCard(content, t.accountOtherSettings());
}

// Wraps content in a titled card and makes it a child of that card, so deleting the card deletes
// the content too. An empty subtitle adds no label, which leaves no gap under the title.
QWidget* AccountManagementPage::_buildSectionCard(QWidget* content, const QString& title, const QString& subtitle)
{
    QWidget* box = card(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 14, 16, 16);
    QLabel* heading = plainLabel(title, box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = plainLabel(subtitle, box);
        sub->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(sub);
    }
    content->setParent(box);
    layout->addWidget(content);
    return box;
}

// Adds a label and a masked field to the end of the layout. The layout must already be set on a
// widget, because that widget becomes the parent of both.
QLineEdit* AccountManagementPage::_buildPasswordInput(QVBoxLayout* into, const QString& label, const QString& hint)
{
    QWidget* parent = into->parentWidget();
    into->addWidget(plainLabel(label, parent));
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(hint);
    field->addAction(glyphIcon(Glyph::lockClosed, 16, palette().color(QPalette::PlaceholderText)),
                     QLineEdit::LeadingPosition);
    into->addWidget(field);
    return field;
}

}  // namespace client
