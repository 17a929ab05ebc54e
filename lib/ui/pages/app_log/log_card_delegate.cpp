/*
 * Draws each log message as a card with a level tag, a time, a copy label and wrapped text, and
 * supplies a read-only editor that lets the text be selected. Row height, painted text and editor
 * all go through layOutText() and textRect(), so they wrap alike as long as font and width agree.
 * setRowWidth() has to come before sizeHint(), which measures with the stored width rather than
 * the option's rectangle.
 */
#include "ui/pages/app_log/log_card_delegate.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/app_log/log_level_style.h"
#include "ui/pages/app_log/log_list_model.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

namespace client {
namespace {

constexpr int kHeightCacheLimit = 4 * 1024;

QFont tagFont(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(true);
    return font;
}

int textWidthOf(const QRect& row)
{
    return std::max(40, LogCardDelegate::textRect(row).width());
}

}  // namespace

LogCardDelegate::LogCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void LogCardDelegate::setRowWidth(int width)
{
    // The floor leaves the text at least 40 pixels between the paddings, the same minimum
    // textWidthOf() applies, so measuring and the editor use one width.
    _rowWidth = std::max(2 * kPadding + 40, width);
}

QRect LogCardDelegate::cardRect(const QRect& row)
{
    return row.adjusted(0, 0, 0, -kGap);
}

QRect LogCardDelegate::copyButtonRect(const QRect& row, const QFontMetrics& metrics)
{
    const QRect card = cardRect(row);
    const int width = metrics.horizontalAdvance(l10n::AppL10n::of().logCopy()) + 16;
    // QRect::right() is left + width - 1, hence the + 1. With a card's right edge at 299, a
    // padding of 10 and a width of 50, the left is 240 and the last pixel 289.
    return QRect(card.right() - kPadding - width + 1, card.top() + kPadding, width, kTopRow);
}

QRect LogCardDelegate::textRect(const QRect& row)
{
    const QRect card = cardRect(row).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    return card.adjusted(0, kTopRow + kTextGap, 0, 0);
}

void LogCardDelegate::layOutText(QTextDocument& document, const QString& text, const QFont& font, int width)
{
    // A document has a margin of its own by default, which would inset the text a second time
    // inside the card's padding.
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption wrap;
    // Lets a long run without spaces break anywhere instead of running past the card.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrap);
    document.setPlainText(text);
    document.setTextWidth(width);
}

int LogCardDelegate::_textHeight(const QString& text, const QFont& font, int width, quint64 serial) const
{
    // A height holds for one width only, so a new width empties the cache. So does growth: 4096
    // entries are kept, the next insert makes 4097, and the call after it starts over. Keys are
    // serials, not rows, because a prepended message shifts the rows.
    if (width != _heightsWidth || _heights.size() > kHeightCacheLimit) {
        _heights.clear();
        _heightsWidth = width;
    }
    if (const auto found = _heights.constFind(serial); found != _heights.constEnd())
        return *found;
    QTextDocument document;
    layOutText(document, text, font, width);
    // Rounded up, 32.2 to 33, since rounding down could cut the last line.
    const int height = static_cast<int>(std::ceil(document.size().height()));
    _heights.insert(serial, height);
    return height;
}

QSize LogCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row(0, 0, _rowWidth, 0);
    const int width = textWidthOf(row);
    const int text = _textHeight(index.data(Qt::DisplayRole).toString(), option.font, width,
                                 index.data(LogListModel::serialRole).toULongLong());
    // Adds the parts that cardRect() and textRect() take off again, so the painted text gets
    // exactly its measured height.
    return QSize(row.width(), 2 * kPadding + kTopRow + kTextGap + text + kGap);
}

void LogCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    const QRect card = cardRect(option.rect);
    painter->setPen(QPen(palette.color(QPalette::Mid).lighter(130), 1));
    painter->setBrush(palette.color(QPalette::Base));
    // A 1 pixel pen is centred on its path; the half pixel inset puts the line on whole pixels
    // inside the card.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const LogLevelStyle style = logLevelStyle(static_cast<LogLevel>(index.data(LogListModel::levelRole).toInt()));
    const QFont tag = tagFont(option.font);
    const QFontMetrics tagMetrics(tag);
    const QRect tagRect(card.left() + kPadding, card.top() + kPadding + 2,
                        tagMetrics.horizontalAdvance(style.label) + 14, kTopRow - 4);
    painter->setPen(QPen(style.ink, 1));
    painter->setBrush(style.background);
    painter->drawRoundedRect(QRectF(tagRect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter->setFont(tag);
    painter->drawText(tagRect, Qt::AlignCenter, style.label);

    painter->setFont(option.font);
    const QRect copy = copyButtonRect(option.rect, option.fontMetrics);
    // Leaves 10 pixels on both sides: with the tag's right edge at 60 and the copy label starting
    // at 240, the time starts at 70 and is 160 wide.
    const QRect time(tagRect.right() + 10, card.top() + kPadding, copy.left() - tagRect.right() - 20, kTopRow);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(time, Qt::AlignVCenter | Qt::AlignLeft, index.data(LogListModel::timeRole).toString());
    painter->setPen(palette.color(QPalette::Highlight));
    painter->drawText(copy, Qt::AlignCenter, l10n::AppL10n::of().logCopy());

    // The editor shows the text while the pointer is over the card.
    const bool edited = option.state & QStyle::State_Editing;
    if (!edited) {
        // This rectangle has to be as wide as the one measured in sizeHint(); a narrower one can
        // wrap into more lines, and the clip cuts them off.
        const QRect text = textRect(option.rect);
        QTextDocument document;
        layOutText(document, index.data(Qt::DisplayRole).toString(), option.font, text.width());
        // The document draws from its own origin, so the clip below is in these moved coordinates.
        // restore() undoes the move.
        painter->translate(text.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, palette.color(QPalette::Text));
        context.clip = QRectF(0, 0, text.width(), text.height());
        document.documentLayout()->draw(painter, context);
    }
    painter->restore();
}

QWidget* LogCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    auto* text = new QTextEdit(parent);
    text->setObjectName(QStringLiteral("logText"));
    text->setReadOnly(true);
    text->setAcceptRichText(false);
    text->setFrameShape(QFrame::NoFrame);
    // The bars can stay off because sizeHint() already makes the row as high as the whole text.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(option.font);
    // Opaque over the painted text, in the card's own colour.
    text->setStyleSheet(QStringLiteral("QTextEdit { background: palette(base); border: none; }"));
    return text;
}

void LogCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The width comes from _rowWidth, not from the editor's current size, so wrapping matches
    // sizeHint(). Another kind of editor is left untouched.
    if (auto* text = qobject_cast<QTextEdit*>(editor))
        layOutText(*text->document(), index.data(Qt::DisplayRole).toString(), text->font(),
                   textRect(QRect(0, 0, _rowWidth, 0)).width());
}

void LogCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(textRect(option.rect));
}

}  // namespace client
