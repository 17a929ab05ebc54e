/*
 * Builds a page of three bands: a header with two link buttons, a brand line that stays in place,
 * and a contact block that scrolls. The constructor creates the labels without text, and
 * _retranslate fills them at its end and again on each language change. Clicks go from the
 * feedback views straight to the URL launcher, which the buttons hold by reference and which must
 * therefore outlive the page.
 */
#include "ui/about/about_me_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/url_launcher.h"
#include "ui/about/about_header.h"
#include "ui/about/about_pictures.h"
#include "ui/about/about_text.h"
#include "ui/about/light_page.h"
#include "ui/about/maker_details.h"
#include "ui/components/circle_image.h"
#include "ui/components/feedback_view.h"
#include "ui/components/glyph_icon.h"
#include "ui/theme/divider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {
namespace {

// A large icon above its label.
QWidget* linkButton(client::Glyph glyph, const QColor& ink, QLabel*& label)
{
    auto* button = new QWidget;
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);
    auto* icon = new QLabel(button);
    icon->setPixmap(client::glyphPixmap(glyph, 36, ink));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // Handed back through the reference parameter, so the page can set the text later and again in
    // another language.
    label = new QLabel(button);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    // The button has no parent yet; the caller must place it in a widget that takes it over.
    return button;
}

}  // namespace

AboutMePage::AboutMePage(client::AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("aboutMePage"));
    makeLightPage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A plain image with no feedback view around it, so unlike the avatar of the about page it
    // does not react to a press.
    auto* avatar = new client::CircleImage(siteIconPicture(kAvatarDiameter), kAvatarDiameter);
    _header = new AboutHeader(kPictureHeight, avatar, this);
    // The lambdas below capture this reference, which binds them to the launcher object itself and
    // not to a local copy, so they stay valid after the constructor returns.
    client::UrlLauncher& launcher = services.urlLauncher();
    _website = new client::FeedbackView(linkButton(client::Glyph::globe, QColor(0x21, 0x96, 0xF3), _websiteLabel),
                                        kFeedbackFactor, kFeedbackMs, services.clock(),
                                        [&launcher] { client::launchUrl(launcher, makerWebsiteUrl()); });
    _email = new client::FeedbackView(linkButton(client::Glyph::envelope, QColor(0x4C, 0xAF, 0x50), _emailLabel),
                                      kFeedbackFactor, kFeedbackMs, services.clock(),
                                      [&launcher] { client::launchUrl(launcher, makerMailUrl()); });
    auto* links = new QWidget;
    auto* linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(0, 4, 0, 0);
    linkRow->setSpacing(12);
    linkRow->addWidget(_website, 0, Qt::AlignTop);
    linkRow->addWidget(_email, 0, Qt::AlignTop);
    // Hands the row of both buttons to the header, which becomes its parent and positions it under
    // the picture at the right.
    _header->setTrailing(links);
    layout->addWidget(_header);

    // This band sits outside the scroll area, so the brand line and its divider stay visible while
    // the contact block moves.
    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(20, 8, 20, 0);
    topColumn->setSpacing(10);
    _brand = newAboutLabel(AboutText::title, top);
    _brand->setObjectName(QStringLiteral("brandLine"));
    topColumn->addWidget(_brand);
    topColumn->addWidget(new Divider(top));
    layout->addWidget(top);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(8);
    _contactTitle = newAboutLabel(AboutText::body, body);
    // The font is copied from the label, so only the weight changes and the size of the body style
    // is kept.
    QFont bold = _contactTitle->font();
    bold.setBold(true);
    _contactTitle->setFont(bold);
    _phone = newAboutLabel(AboutText::body, body);
    _mail = newAboutLabel(AboutText::body, body);
    _address = newAboutLabel(AboutText::body, body);
    for (QLabel* line : {_contactTitle, _phone, _mail, _address})
        column->addWidget(line);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    // Comes last because it writes to every label of the page, including the two that linkButton
    // created.
    _retranslate();
}

// Reads the labels themselves, so the lines are in the language now shown and in page order:
// title, phone, e-mail, address.
QStringList AboutMePage::contactLines() const
{
    return {_contactTitle->text(), _phone->text(), _mail->text(), _address->text()};
}

void AboutMePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void AboutMePage::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _websiteLabel->setText(t.website());
    _emailLabel->setText(t.email());
    _brand->setText(t.brandName());
    _contactTitle->setText(t.contactInformation());
    // The number is a fixed constant, while the wording around it and the contact person come from
    // the translation.
    _phone->setText(t.contactPhone(t.makerContactPerson(), QString::fromLatin1(kMakerPhone)));
    _mail->setText(t.contactEmail(QString::fromLatin1(kMakerEmail)));
    _address->setText(t.contactAddress(t.makerPostalAddress()));
}

}  // namespace app
