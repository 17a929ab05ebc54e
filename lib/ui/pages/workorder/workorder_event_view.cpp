/*
 * Draws one timeline event from text blocks, boxes and pictures instead of child labels. setPanel
 * turns the panel into TextBlocks and marks the stored geometries stale; _geometry then works out
 * all positions for a width on demand, and the height, the painting and the Download button's
 * place are read from its result. Placed texts are pointers to the member blocks, so blocks may be
 * replaced only together with that invalidation. Comment panels and compact panels take separate
 * branches in layout, texts and copying.
 */
#include "ui/pages/workorder/workorder_event_view.h"

#include "base/l10n/gen/app_l10n.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace client {
namespace {

const QColor kBrand(0x2e, 0x6b, 0xde);
const QColor kPlaceholder(0x86, 0x90, 0x9c);
const QColor kSecondary(0x4e, 0x59, 0x69);
const QColor kGrey(0xc9, 0xcd, 0xd4);
const QColor kBorder(0xe5, 0xe6, 0xeb);

// Gaps, in the order they appear.
constexpr int kCompactSpacing = 4;
constexpr int kBullet = 6;
constexpr int kBulletGap = 8;
constexpr int kCompactAfter = 8;
constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr int kCommentSpacing = 8;
constexpr int kIconGap = 8;
constexpr int kNamesSpacing = 2;
constexpr int kTextPadX = 10;
constexpr int kTextPadY = 8;
constexpr int kCommentAfter = 10;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QFont scaled(QFont font, qreal scale)
{
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

QFont semiBold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// A pixmap's size counts device pixels, while the layout works in logical units: 40 x 40 pixels at
// a ratio of 2 take up 20 x 20 here.
QSize logicalSize(const QPixmap& pixmap)
{
    return (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
}

void roundedBox(QPainter& p, const QRect& rect, const QColor& fill, const QColor& border, qreal radius)
{
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The outline is one unit wide and centred on its path, so the path is moved in by half a
    // unit. For a box from 0 to 100 it runs from 0.5 to 99.5 and the stroke stays inside the
    // rectangle.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace

WorkorderEventView::WorkorderEventView(const WorkorderEventArt& art, QWidget* parent) : QWidget(parent), _art(art)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WorkorderEventView::setPanel(const WorkorderEventPanel& panel)
{
    _panel = panel;
    setObjectName(panel.comment ? QStringLiteral("workorderCommentEvent") : QStringLiteral("workorderCompactEvent"));
    const QFont base = font();
    const QFont small = scaled(base, 0.9);
    const QColor ink = palette().color(QPalette::WindowText);
    // A panel without a type label gets an empty block, which both _geometry and texts() leave
    // out.
    _type = panel.typeLabel ? TextBlock(*panel.typeLabel, base, kSecondary, 1) : TextBlock();
    _lines.clear();
    for (const QString& line : panel.lines)
        _lines.append(TextBlock(line, small, kPlaceholder, 2));
    _heading = TextBlock(panel.heading, semiBold(base), ink, 1);
    _subheading = TextBlock(panel.subheading, small, kPlaceholder, 1);
    _comment = TextBlock(panel.commentText, base, ink);
    _details = TextBlock(panel.detailsText, small, kPlaceholder, 3);
    _attachment = TextBlock(panel.attachmentName, base, ink, 2);
    // The stored geometries point to the blocks just replaced, and those of _lines no longer
    // exist, so neither slot may be used again. A width of -1 can't match a request, because
    // callers pass at least 1.
    for (Geometry& laid : _laid)
        laid.width = -1;

    const bool attached = panel.comment && panel.hasAttachment;
    // The button exists exactly while there is an attachment row, and _geometry decides by it
    // whether to lay that row out. It must therefore be settled before a geometry is asked for
    // below. A view given another attachment keeps its button.
    if (attached && !_download) {
        _download = new QToolButton(this);
        _download->setObjectName(QStringLiteral("workorderDownload"));
        _download->setIcon(QIcon(_art.download));
        _download->setAutoRaise(true);
        _download->setCursor(Qt::PointingHandCursor);
        // The id is read when the button is clicked, so a view that has since been given another
        // panel asks for that panel's file.
        connect(_download, &QToolButton::clicked, this, [this] { Q_EMIT downloadAsked(_panel.eventId); });
    } else if (!attached && _download) {
        delete _download;
        _download = nullptr;
    }
    if (_download) {
        _download->setProperty("eventId", panel.eventId);
        _download->setToolTip(l10n::AppL10n::of().workorderDownload());
    }
    setAccessibleName(panel.comment ? panel.heading : panel.typeLabel.value_or(QString()));
    setAccessibleDescription(texts().join(QLatin1Char('\n')));
    // The new texts may need another height, so the parent layout has to ask again; update() alone
    // would only repaint at the old size.
    updateGeometry();
    // A hidden view places its button when it is laid out and resized.
    if (isVisible())
        _placeDownload();
    update();
}

QStringList WorkorderEventView::texts() const
{
    QStringList texts;
    const auto add = [&texts](const TextBlock& block) {
        if (!block.isEmpty())
            texts.append(block.text());
    };
    if (_panel.comment) {
        for (const TextBlock* block : {&_heading, &_subheading, &_comment, &_details, &_attachment})
            add(*block);
    } else {
        add(_type);
        // Empty lines are kept here, unlike the other texts, because each still takes up a row
        // with a bullet.
        for (const TextBlock& line : _lines)
            texts.append(line.text());
    }
    return texts;
}

void WorkorderEventView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Font and colours are fixed in the blocks when they are made, so a change means building them
    // again. The panel is passed as a copy because setPanel assigns its argument to _panel.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        setPanel(WorkorderEventPanel(_panel));
}

const WorkorderEventView::Geometry& WorkorderEventView::_geometry(int width) const
{
    // A width already laid out is answered from its slot. Otherwise the slot named by _older is
    // overwritten and the index flips: widths 360, 400 and 500 in turn leave 400 and 500 stored. A
    // later miss can overwrite the geometry a caller holds, so the reference is for immediate use.
    for (const Geometry& laid : _laid) {
        if (laid.width == width)
            return laid;
    }
    Geometry& g = _laid[_older];
    _older = 1 - _older;
    g = Geometry();
    g.width = width;
    int y = 0;
    if (!_panel.comment) {
        if (!_type.isEmpty()) {
            g.texts.append({&_type, QPoint(0, y), width});
            y += _type.heightFor(width) + kCompactSpacing;
        }
        // Text starts 14 units in, after the bullet and its gap; a view 200 wide leaves 186 for
        // it. The lower bound of 1 keeps very narrow views from asking for a zero or negative
        // width.
        const int textX = kBullet + kBulletGap;
        const int textWidth = std::max(width - textX, 1);
        // This is the font the lines are made with, so the bullet is centred on the first row of a
        // wrapped line. With a line spacing of 16 it stands 5 below the line's top.
        const int spacing = QFontMetrics(scaled(font(), 0.9)).lineSpacing();
        for (const TextBlock& line : _lines) {
            // An empty line still shows its bullet.
            g.bullets.append(QRect(0, y + (spacing - kBullet) / 2, kBullet, kBullet));
            g.texts.append({&line, QPoint(textX, y), textWidth});
            y += std::max(line.heightFor(textWidth), spacing) + kCompactSpacing;
        }
        if (y > 0)
            y -= kCompactSpacing;
        g.height = y + kCompactAfter;
        return g;
    }

    const int inner = std::max(width - 2 * kPadX, 1);
    y = kPadY;
    const QSize chat = logicalSize(_art.chat);
    g.chat = QPoint(kPadX, y);
    const int namesX = kPadX + chat.width() + kIconGap;
    const int namesWidth = std::max(inner - chat.width() - kIconGap, 1);
    g.texts.append({&_heading, QPoint(namesX, y), namesWidth});
    const int headingHeight = _heading.heightFor(namesWidth);
    g.texts.append({&_subheading, QPoint(namesX, y + headingHeight + kNamesSpacing), namesWidth});
    // The header is as high as the taller of the icon and the two stacked names: an icon of 20
    // beside names of 18 and 14 gives 18 + 2 + 14 = 34.
    y += std::max(chat.height(), headingHeight + kNamesSpacing + _subheading.heightFor(namesWidth));
    // Without comment text there is neither a gap nor a white box; textBox then stays null, which
    // paintEvent checks.
    if (!_comment.isEmpty()) {
        y += kCommentSpacing;
        const int textWidth = std::max(inner - 2 * kTextPadX, 1);
        const int textHeight = _comment.heightFor(textWidth);
        g.textBox = QRect(kPadX, y, inner, textHeight + 2 * kTextPadY);
        g.texts.append({&_comment, QPoint(kPadX + kTextPadX, y + kTextPadY), textWidth});
        y += g.textBox.height();
    }
    if (!_details.isEmpty()) {
        y += kCommentSpacing;
        g.texts.append({&_details, QPoint(kPadX, y), inner});
        y += _details.heightFor(inner);
    }
    if (_download) {
        y += kCommentSpacing;
        const QSize file = logicalSize(_art.file);
        const QSize button = _download->sizeHint();
        const int nameX = kPadX + file.width() + kIconGap;
        // Two gaps are taken off, one after the file icon and one before the button. A view 300
        // wide has 276 inside its padding; with an icon of 20 and a button of 28 the name gets
        // 212.
        const int nameWidth = std::max(inner - file.width() - 2 * kIconGap - button.width(), 1);
        const int nameHeight = _attachment.heightFor(nameWidth);
        const int rowHeight = std::max({file.height(), nameHeight, button.height()});
        // The icon, a one-line name and the button share a middle line.
        g.file = QPoint(kPadX, y + (rowHeight - file.height()) / 2);
        g.texts.append({&_attachment, QPoint(nameX, y + (rowHeight - nameHeight) / 2), nameWidth});
        g.download = QRect(QPoint(kPadX + inner - button.width(), y + (rowHeight - button.height()) / 2), button);
        y += rowHeight;
    }
    y += kPadY;
    // The tinted box ends before the gap that follows the panel, so the gap counts in the height
    // but stays unpainted.
    g.box = QRect(0, 0, width, y);
    g.height = y + kCommentAfter;
    return g;
}

int WorkorderEventView::heightForWidth(int width) const { return _geometry(std::max(width, 1)).height; }

QSize WorkorderEventView::sizeHint() const
{
    // Only a hint: layouts ask heightForWidth for the real height, and laying a long
    // list out for a width nobody shows would double its cost. Before any width, one
    // line a text.
    for (const Geometry& laid : _laid) {
        if (laid.width > 0)
            return {laid.width, laid.height};
    }
    const int lines = int(texts().size());
    // A comment can have three inner gaps: before its text, its details and its attachment. A
    // compact panel with two texts at a line spacing of 16 gives 2 * 16 + 8 = 40.
    const int frame = _panel.comment ? 2 * kPadY + 3 * kCommentSpacing + kCommentAfter : kCompactAfter;
    return {360, lines * fontMetrics().lineSpacing() + frame};
}

QSize WorkorderEventView::minimumSizeHint() const { return {120, 0}; }

void WorkorderEventView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeDownload();
}

void WorkorderEventView::_placeDownload()
{
    // The child button is in no layout, so its rectangle has to be set by hand whenever the width
    // or the panel changes.
    if (_download)
        _download->setGeometry(_geometry(std::max(width(), 1)).download);
}

void WorkorderEventView::paintEvent(QPaintEvent*)
{
    const Geometry& g = _geometry(std::max(width(), 1));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Boxes go first, then pictures and bullets, and the texts last, since later drawing covers
    // earlier.
    if (_panel.comment) {
        roundedBox(p, g.box, withAlpha(kBrand, 0.04), withAlpha(kBrand, 0.18), 8);
        if (!g.textBox.isNull())
            roundedBox(p, g.textBox, Qt::white, kBorder, 8);
        p.drawPixmap(g.chat, _art.chat);
        if (_download)
            p.drawPixmap(g.file, _art.file);
    }
    for (const QRect& bullet : g.bullets)
        roundedBox(p, bullet, kGrey, kGrey, 2);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Placed& placed : g.texts)
        placed.block->draw(p, placed.at.x(), placed.at.y(), placed.width);
}

void WorkorderEventView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // A comment with text copies only what was written, without heading or details; other panels
    // copy all their texts, one to a line.
    const QString text = _panel.comment && !_panel.commentText.isEmpty() ? _panel.commentText
                                                                          : texts().join(QLatin1Char('\n'));
    // The text is captured by value because exec() runs its own event loop, during which the panel
    // may be replaced.
    menu.addAction(l10n::AppL10n::of().logCopy(), this, [text] { QGuiApplication::clipboard()->setText(text); });
    menu.exec(event->globalPos());
}

}  // namespace client
