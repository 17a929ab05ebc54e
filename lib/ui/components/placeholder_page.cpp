/*
 * Shows a centred heading above a word-wrapped note and fills both labels from the string table,
 * at construction and again on each language change. The labels are the only store of the texts,
 * so title() and note() read back what is on screen.
 */
#include "ui/components/placeholder_page.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace client {

PlaceholderPage::PlaceholderPage(Title title, QWidget* parent) : QWidget(parent), _title(title)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("appBarTitle"));
    _heading->setTextFormat(Qt::PlainText);
    _heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(_heading);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("placeholderNote"));
    _note->setTextFormat(Qt::PlainText);
    _note->setAlignment(Qt::AlignCenter);
    _note->setWordWrap(true);
    layout->addWidget(_note, 1);
    _retranslate();
}

QString PlaceholderPage::title() const
{
    return _heading->text();
}

QString PlaceholderPage::note() const
{
    return _note->text();
}

void PlaceholderPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void PlaceholderPage::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // _title points to a member function, not to a text, so each call reads the title anew in the
    // language that is active now.
    const QString title = (t.*_title)();
    _heading->setText(title);
    _note->setText(t.pageNotReady(title));
}

}  // namespace client
