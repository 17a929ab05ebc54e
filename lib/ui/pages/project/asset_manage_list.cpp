/*
 * Switches between a spinner and a scrolled column of cards, and supplies the small widgets the
 * cards are made of. The list starts on the spinner and stays there until showCards is called.
 * Each showCards call replaces the whole set, and the frame owns the cards it was given. Pulling
 * to refresh runs the caller's task, which has to deliver its result through showCards itself.
 */
#include "ui/pages/project/asset_manage_list.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/components/spinner.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace client {

AssetManageList::AssetManageList(std::function<QCoro::Task<>()> refresh, Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    _stack = new QStackedLayout(this);
    auto* waiting = new QWidget(this);
    auto* centre = new QVBoxLayout(waiting);
    _spinner = new Spinner(28, kAssetBrand, 3, &clock, waiting);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    // Page 0 of the stack is the spinner and page 1 the scroll area added below; showLoading,
    // showsSpinner and showCards rely on these indexes.
    _stack->addWidget(waiting);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _body = new QWidget(_scroll);
    _column = new QVBoxLayout(_body);
    _column->setContentsMargins(12, 8, 12, 12);
    _column->setSpacing(10);
    _empty = new QLabel(_body);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: #999999;"));
    _footer = new QLabel(_body);
    _footer->setAlignment(Qt::AlignCenter);
    _footer->setStyleSheet(QStringLiteral("color: #999999;"));
    // These three items stay in the column for good and cards are inserted before them. The
    // stretch at the end keeps a short list at the top.
    _column->addWidget(_empty);
    _column->addWidget(_footer);
    _column->addStretch();
    _scroll->setWidget(_body);
    _stack->addWidget(_scroll);

    _refresh = new PullToRefresh(_scroll, std::move(refresh), &clock);
    _refresh->bindShortcut(this);
    showLoading();
}

void AssetManageList::showLoading()
{
    _stack->setCurrentIndex(0);
}

bool AssetManageList::showsSpinner() const
{
    return _stack->currentIndex() == 0;
}

void AssetManageList::showCards(const QList<QWidget*>& cards, const QString& emptyText)
{
    // Old cards are deleted at once, which also takes them out of the layout, so the new ones can
    // count from index 0. Pass newly made cards, never ones from the previous call, and drop
    // pointers taken from cards() earlier.
    qDeleteAll(_cards);
    _cards = cards;
    for (int i = 0; i < _cards.size(); ++i) {
        _cards[i]->setParent(_body);
        // With three cards these get indexes 0 to 2, and the empty line, footer and stretch move
        // to 3, 4 and 5.
        _column->insertWidget(i, _cards[i]);
    }
    _empty->setText(emptyText);
    _empty->setVisible(_cards.isEmpty());
    _footer->setText(l10n::AppL10n::of().assetNoMore());
    _footer->setVisible(!_cards.isEmpty());
    _stack->setCurrentIndex(1);
}

AssetCard::AssetCard(QWidget* parent) : QWidget(parent)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(14, 12, 14, 12);
    _column->setSpacing(6);
    setCursor(Qt::PointingHandCursor);
}

void AssetCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the card, so dragging off it before letting go cancels the
    // press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT pressed();
    // Uses the card after the signal, so a slot of pressed must not delete it directly, for
    // example by calling showCards.
    QWidget::mouseReleaseEvent(event);
}

void AssetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xeb, 0xee, 0xf5));
    painter.setBrush(palette().base());
    // A one-pixel pen is centred on its path. Moving the edges in by half a pixel, 0 to 100
    // becoming 0.5 to 99.5, keeps the whole border inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QPushButton* assetLink(const QString& text, const QColor& ink, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }").arg(ink.name()));
    return button;
}

QLabel* assetText(const QString& text, QWidget* parent, bool muted)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (muted)
        label->setStyleSheet(QStringLiteral("color: #666666;"));
    return label;
}

QWidget* assetDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #ebeef5;"));
    return line;
}

QLabel* assetTag(const QString& text, const QColor& ink, double tint, QWidget* parent)
{
    auto* tag = new QLabel(text, parent);
    tag->setTextFormat(Qt::PlainText);
    QColor background = ink;
    background.setAlphaF(tint);
    // The background is written as rgba because name() leaves out the alpha. kAssetError at tint
    // 0.1 gives 255, 77, 79 and about 0.1.
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5); border-radius: 4px; "
                                      "padding: 1px 6px; }")
                           .arg(ink.name())
                           .arg(background.red())
                           .arg(background.green())
                           .arg(background.blue())
                           .arg(background.alphaF()));
    return tag;
}

}  // namespace client
