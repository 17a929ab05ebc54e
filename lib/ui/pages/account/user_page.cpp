#include "ui/pages/account/user_page.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/app_l10n_scope.h"
#include "base/l10n/enum/language.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/secure_store.h"
#include "cloud/service/ums_message_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/elided_label.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/pages/account/account_management_page.h"
#include "ui/pages/account/me_page_item.h"
#include "ui/pages/login/login_page.h"
#include "ui/shell/router.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace client {
namespace {

constexpr int kBannerHeight = 180;
// Long enough to be read: it tells why the next start asks for the sign-in again.
constexpr qint64 kRunOnlyNoticeMs = 6000;
constexpr int kBannerGap = 40;
constexpr int kRowLeft = 40;
constexpr int kAvatar = 80;
constexpr int kNameWidth = 320;

// The banner across the top, and the avatar row over its lower left corner.
class AccountHeader final : public QWidget {
public:
    AccountHeader(QWidget* row, QWidget* parent) : QWidget(parent), _row(row)
    {
        setObjectName(QStringLiteral("accountHeader"));
        setFixedHeight(kBannerHeight + kBannerGap);
        _row->setParent(this);
        // The row is placed by hand, so nothing else follows its size: a name or a button
        // shown later (they appear queued) would stay squeezed into the old width.
        _row->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const app::ThemeData& theme = app::activeTheme();
        QLinearGradient fill(0, 0, width(), kBannerHeight);
        fill.setColorAt(0, theme.dark ? theme.primary.darker(220) : theme.primary.lighter(170));
        fill.setColorAt(1, theme.dark ? theme.primary.darker(140) : theme.primary.lighter(120));
        QPainter(this).fillRect(QRect(0, 0, width(), kBannerHeight), fill);
    }

public:
    void placeRow()
    {
        const QSize size = _row->sizeHint();
        _row->setGeometry(kRowLeft, kBannerHeight + kBannerGap - size.height(),
                          std::min(size.width(), std::max(0, width() - kRowLeft)), size.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeRow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _row && event->type() == QEvent::LayoutRequest)
            placeRow();
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget* _row;
};

// The avatar and the name: a tap anywhere on it outside the unread button.
class HeaderRow final : public QWidget {
public:
    explicit HeaderRow(std::function<void()> onTap) : _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("accountHeaderRow"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

QPixmap avatarPixmap(const QColor& primary)
{
    QPixmap pixmap(kAvatar, kAvatar);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, kAvatar, kAvatar));
    p.setClipRegion(QRegion(QRect(4, 4, kAvatar - 8, kAvatar - 8), QRegion::Ellipse));
    p.drawPixmap(8, 8, glyphPixmap(Glyph::person, kAvatar - 16, primary));
    return pixmap;
}

}  // namespace

bool lastNameFirstInActiveLanguage()
{
    const auto language = l10n::activeLanguage();
    if (!language)
        return false;
    const QLocale::Language spoken = l10n::languageLocale(*language).language();
    return spoken == QLocale::Chinese || spoken == QLocale::Japanese || spoken == QLocale::Korean;
}

UserPage::UserPage(AppServices& services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _login(services.tbClient()),
      _umsMessageService(std::make_unique<cloud::UmsMessageService>(_login.client().getZivService()))
{
    setObjectName(QStringLiteral("userPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* column = new QWidget(scroll);
    _body = new QVBoxLayout(column);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);

    const QColor primary = app::activeTheme().primary;
    auto* row = new HeaderRow([this] { tapHeader(); });
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    auto* avatar = new QLabel(row);
    avatar->setObjectName(QStringLiteral("accountAvatar"));
    avatar->setFixedSize(kAvatar, kAvatar);
    avatar->setPixmap(avatarPixmap(primary));
    auto* shadow = new QGraphicsDropShadowEffect(avatar);
    QColor shadowColor = primary;
    shadowColor.setAlpha(60);
    shadow->setColor(shadowColor);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    avatar->setGraphicsEffect(shadow);
    rowLayout->addWidget(avatar);
    _loginPart = new QWidget(row);
    auto* partLayout = new QHBoxLayout(_loginPart);
    partLayout->setContentsMargins(0, 0, 0, 0);
    partLayout->setSpacing(8);
    rowLayout->addWidget(_loginPart);
    _header = new AccountHeader(row, column);
    _body->addWidget(_header);

    scroll->setWidget(column);
    outer->addWidget(scroll);

    connect(&_login, &LoginState::valueChanged, this, [this] {
        _rebuildLoginPart();
        _rebuildMenu();
    });
    connect(&_login, &TbClientService::currentUserChanged, this, &UserPage::_updateName);
    _rebuildLoginPart();
    _rebuildMenu();

    // Restores a stored login; the header follows once it is there.
    if (!_login.loggedIn())
        launch(_login.initialize(), QStringLiteral("restore the cloud login"));
}

UserPage::~UserPage() = default;

QString UserPage::nameText() const
{
    return _name ? _name->text() : QString();
}

void UserPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _rebuildLoginPart();
    QWidget::changeEvent(event);
}

void UserPage::_rebuildLoginPart()
{
    auto* layout = static_cast<QHBoxLayout*>(_loginPart->layout());
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (QWidget* w = old->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete old;
    }
    const QColor primary = app::activeTheme().primary;
    // One line, cut only past the width: a wrapped label in this hand-placed row showed
    // "Not Logged In" on three lines and clipped names.
    _name = new ElidedLabel(_loginPart);
    _name->setObjectName(QStringLiteral("accountName"));
    _name->setMaximumWidth(kNameWidth);
    QFont bold = _name->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    _name->setFont(bold);
    _name->setColor(primary);
    layout->addWidget(_name);
    _unread = nullptr;
    if (_login.loggedIn()) {
        _unread = new QToolButton(_loginPart);
        _unread->setObjectName(QStringLiteral("unreadButton"));
        _unread->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        _unread->setIcon(glyphIcon(Glyph::notification, 18, primary));
        _unread->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; "
                                              "padding: 2px 8px; color: %1; }")
                                   .arg(primary.name()));
        _unread->setToolTip(l10n::AppL10n::of().messageCenter());
        connect(_unread, &QToolButton::clicked, this, &UserPage::_openNotifications);
        layout->addWidget(_unread);
        _askUnreadCount();
    }
    _updateName();
}

void UserPage::_updateName()
{
    if (!_name)
        return;
    _name->setText(_login.loggedIn()
                       ? _login.getDisplayName(lastNameFirstInActiveLanguage()).value_or(QString()).trimmed()
                       : l10n::AppL10n::of().notLoggedIn());
    if (_header)
        static_cast<AccountHeader*>(_header)->placeRow();
}

void UserPage::_askUnreadCount()
{
    const quint64 generation = ++_unreadGeneration;
    QPointer<QToolButton> button = _unread;
    launch(this, _umsMessageService->getUnreadCount(), QStringLiteral("unread count"),
           [this, generation, button](qint64 count) {
               if (generation != _unreadGeneration || !button)
                   return;
               button->setText(count > 0 ? QString::number(count) : QString());
           });
}

void UserPage::_rebuildMenu()
{
    if (_menu) {
        _body->removeWidget(_menu);
        _menu->hide();
        _menu->deleteLater();
    }
    _menu = new MePageItem(_login.loggedIn(), _services.config(), _body->parentWidget());
    _body->addWidget(_menu, 1);
}

void UserPage::tapHeader()
{
    if (!_login.loggedIn()) {
        launch(_handleLogin(), QStringLiteral("login"));
        return;
    }
    if (shell::Router* router = shell::Router::of(this))
        launch(router->pushPage(new AccountManagementPage(_services)), QStringLiteral("account page"));
}

void UserPage::_openNotifications()
{
    shell::Router* router = shell::Router::of(this);
    if (!router)
        return;
    launch(this, router->push(QStringLiteral("/notification")), QStringLiteral("notifications"),
           [this](const QVariant&) { _rebuildLoginPart(); });
}

QCoro::Task<> UserPage::_handleLogin()
{
    shell::Router* router = shell::Router::of(this);
    if (!router)
        co_return;
    TbClientService& login = _login;
    app::AppConfigBloc& config = _services.config();
    SecureStore& secure = _services.secureStore();
    Clock& clock = _services.clock();
    const QPointer<UserPage> self(this);
    auto* page = new LoginPage(login, _services.network().get().platformBaseUrl);
    const QVariant result = co_await router->pushPage(page);
    if (!result.toBool())
        co_return;
    debugLog(QStringLiteral("login success"));
    if (self && secure.takeRunOnlyNotice())
        showToast(self, l10n::AppL10n::of().loginForThisRunOnly(), clock, ToastKind::text, kRunOnlyNoticeMs);
    // An administrator starts in advanced mode, unless advanced mode was ever switched.
    if (login.isPlatformAdmin() && !config.state().advancedMode.has_value())
        config.switchAdvancedMode(true);
}

}  // namespace client
