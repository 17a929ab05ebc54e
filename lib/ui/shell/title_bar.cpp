/*
 * Lays out a window's title, its buttons and optionally the brand icon in a bar of fixed height
 * that also serves to drag the window.
 */
#include "ui/shell/title_bar.h"

#include "ui/shell/brand_icon.h"
#include "ui/shell/window_buttons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace shell {

TitleBar::TitleBar(QString title, bool withIcon, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(8);
    // The fallback name applies only here; setTitle() with an empty string leaves the bar blank.
    _title = new QLabel(title.isEmpty() ? QStringLiteral("Quorvane") : title, this);
    _title->setObjectName(QStringLiteral("titleBarName"));
    // A title containing markup is shown literally.
    _title->setTextFormat(Qt::PlainText);
    auto* buttons = new WindowButtons(this);
    // With the icon the title stands at the left. Without it, buttons 120 pixels wide would give a
    // spacer of 120 − 8 − 8 = 104, the margin and spacing being taken off.
    if (withIcon) {
        layout->addWidget(new BrandIcon(22, this));
        layout->addWidget(_title);
        layout->addStretch(1);
    } else {
        // A page title sits in the middle, as on every app bar; the spacer balances the buttons.
        layout->addSpacing(buttons->sizeHint().width() - layout->contentsMargins().left() - layout->spacing());
        layout->addStretch(1);
        layout->addWidget(_title);
        layout->addStretch(1);
    }
    layout->addWidget(buttons, 0, Qt::AlignTop);
    makeWindowDragArea(this);
}

void TitleBar::setTitle(const QString& title)
{
    _title->setText(title);
}

QString TitleBar::title() const
{
    return _title->text();
}

}  // namespace shell
