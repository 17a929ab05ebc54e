/*
 * Builds a scrolling page under a fixed header and fills in its texts as a separate step. The
 * constructor creates the widgets, then _retranslate writes the strings of the current language;
 * the same method runs again on a language change and once the version has been read. The version
 * is kept in a member so that each rewrite can put it back into its line. The link and the
 * registration number open their addresses through the services' launcher, so `services` must
 * outlive the page.
 */
#include "ui/about/about_app_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/url_launcher.h"
#include "ui/about/about_header.h"
#include "ui/about/about_pictures.h"
#include "ui/about/about_text.h"
#include "ui/about/light_page.h"
#include "ui/about/maker_details.h"
#include "ui/about/package_info.h"
#include "ui/components/circle_image.h"
#include "ui/components/feedback_view.h"
#include "ui/components/info_panel.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {
namespace {

// The product page's address in blue; a click opens it.
class LinkLabel final : public QLabel {
public:
    // `onClick` is called without a test, so it must hold a function. The plain text format shows
    // the address as it is, without reading it as markup.
    LinkLabel(std::function<void()> onClick, QWidget* parent) : QLabel(parent), _onClick(std::move(onClick))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #2196F3;"));
    }

protected:
    // Accepting the press makes Qt send the matching release to this label; an ignored press would
    // go on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // Only a left-button release inside the label counts, so pressing, dragging off and
        // letting go opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

}  // namespace

AboutAppPage::AboutAppPage(client::AppServices& services, QWidget* parent) : QWidget(parent), _services(services)
{
    setObjectName(QStringLiteral("aboutAppPage"));
    makeLightPage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The avatar is made before the header, whose constructor reads its size hint to fix the
    // header's height.
    auto* avatarImage =
        new client::CircleImage(appIconPicture(kAvatarDiameter), kAvatarDiameter, activeTheme().primary);
    // The avatar only animates.
    _avatar = new client::FeedbackView(avatarImage, kFeedbackFactor, kFeedbackMs, services.clock());
    _header = new AboutHeader(kPictureHeight, _avatar, this);
    layout->addWidget(_header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(10);
    _name = newAboutLabel(AboutText::title, body);
    column->addWidget(_name);
    _versionLine = newAboutLabel(AboutText::body, body);
    _versionLine->setObjectName(QStringLiteral("versionLine"));
    column->addWidget(_versionLine);
    column->addWidget(new Divider(body));

    auto* intro = new QWidget;
    auto* introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(0, 0, 0, 0);
    _intro = newAboutLabel(AboutText::body, intro);
    _client = newAboutLabel(AboutText::body, intro);
    _more = newAboutLabel(AboutText::body, intro);
    // The launcher is fetched from the services at the click, so the lambda needs only the page
    // itself.
    _link = new LinkLabel([this] { client::launchUrl(_services.urlLauncher(), productPageUrl()); }, intro);
    _link->setObjectName(QStringLiteral("productLink"));
    for (QLabel* label : {_intro, _client, _more, static_cast<QLabel*>(_link)})
        introColumn->addWidget(label);
    _introPanel = new client::InfoPanel({}, intro, activeTheme().primary, body);
    column->addWidget(_introPanel);
    column->addWidget(new Divider(body));

    _copyright = newAboutLabel(AboutText::body, body);
    _copyrightPanel = new client::InfoPanel({}, _copyright, activeTheme().primary, body);
    column->addWidget(_copyrightPanel);

    _registrationText = newAboutLabel(AboutText::small, body);
    _registrationText->setObjectName(QStringLiteral("registrationNumber"));
    _registration = new client::FeedbackView(_registrationText, kFeedbackFactor, kFeedbackMs, services.clock(),
                                             [this] { client::launchUrl(_services.urlLauncher(), siteRegistryUrl()); },
                                             {}, body);
    column->addWidget(_registration, 0, Qt::AlignHCenter);
    // Takes the spare height when the viewport is taller than the content, which keeps the entries
    // together at the top.
    column->addStretch(1);
    // Qt wants the body's layout in place before the scroll area receives the widget, hence this
    // step after the column is filled.
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    // Must follow the creation of the last label and panel, because it writes through pointers
    // that hold no value until then. Running it before the version is read gives the page complete
    // texts from the start.
    _retranslate();

    // The callback stores the version and rewrites all the texts, so the version line is put
    // together in one place only.
    client::launch(this, readPackageVersion(services.clock(), this), QStringLiteral("read the package version"), [this](QString version) {
        _version = std::move(version);
        _retranslate();
    });
}

// Only a language change touches the texts; the base class still receives every change event.
void AboutAppPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void AboutAppPage::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _name->setText(t.productName());
    // An empty _version covers both a read still under way and one that gave an empty text.
    _versionLine->setText(t.versionLine(t.version(), _version.isEmpty() ? t.versionUnknown() : _version));
    _introPanel->setTitle(t.appIntroduction());
    _intro->setText(t.appIntroductionText());
    _client->setText(t.appIntroductionClient(t.productName()));
    _more->setText(t.moreProductInfo());
    _link->setText(productPageUrl().toString());
    _copyrightPanel->setTitle(t.copyrightInformation());
    _copyright->setText(t.ownershipNotice());
    _registrationText->setText(t.siteRegistrationNumber());
}

}  // namespace app
