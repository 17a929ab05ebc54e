/*
 * Shows one centred note built from the page's name. The text is set at construction and again on
 * each LanguageChange event, so it follows the current language.
 */
#include "client/view/components/placeholder_page.h"

#include "src/l10n/gen/app_l10n.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace client {

PlaceholderPage::PlaceholderPage(QString name, QWidget* parent) : QWidget(parent), _name(std::move(name))
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("placeholderNote"));
    // Markup in a name is shown as typed.
    _note->setTextFormat(Qt::PlainText);
    _note->setAlignment(Qt::AlignCenter);
    layout->addWidget(_note);
    // Comes last because it writes through _note.
    _retranslate();
}

void PlaceholderPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderPage::_retranslate()
{
    _note->setText(l10n::AppL10n::of().pageNotReady(_name));
}

}  // namespace client
