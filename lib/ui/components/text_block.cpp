/*
 * Breaks text into lines with QTextLayout and paints them without a widget per text. lineSpans
 * finds where the lines start, elideLines cuts a string by those spans, and TextBlock turns them
 * into finished lines. heightFor and draw both go through _linesFor, so measuring and painting at
 * one width share a single layout.
 */
#include "ui/components/text_block.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace client {
namespace {

// Where each line of `text` starts at `width`, and the length of each.
QList<std::pair<int, int>> lineSpans(const QString& text, const QFont& font, int width, int maxLines)
{
    // A line break the text holds itself stays one.
    QString shaped = text;
    // QTextLayout breaks at a line separator, not at '\n'. One character replaces one, so the
    // spans also fit the unchanged text.
    shaped.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shaped, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    QList<std::pair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
        // One line past the cap tells that the text goes on.
        if (maxLines > 0 && spans.size() > maxLines)
            break;
    }
    layout.endLayout();
    return spans;
}

}  // namespace

// `lines` must be at least 1. With spans starting at 0, 10 and 19 and `lines` 2, the first 10
// characters stay as they are and all from 10 on is elided into one line.
QString elideLines(const QString& text, const QFont& font, int width, int lines)
{
    if (width <= 0)
        return text;
    const auto spans = lineSpans(text, font, width, lines);
    if (spans.size() <= lines)
        return text;
    const int cut = spans[lines - 1].first;
    return text.left(cut) + QFontMetrics(font).elidedText(text.mid(cut), Qt::ElideRight, width);
}

TextBlock::TextBlock(QString text, QFont font, QColor ink, int maxLines)
    : _text(std::move(text)),
      _font(std::move(font)),
      _ink(ink),
      _maxLines(maxLines),
      _lineSpacing(QFontMetrics(_font).lineSpacing())
{
}

int TextBlock::heightFor(int width) const { return int(_linesFor(width).size()) * _lineSpacing; }

// Two slots are filled in turn: widths 200, 300 and 400 leave 400 and 300. A hit does not change
// the turn. The returned reference is good until its slot is refilled. Clamping to 1 keeps a
// request from matching the -1 of an unused slot.
const QStringList& TextBlock::_linesFor(int width) const
{
    width = std::max(width, 1);
    for (const Laid& laid : _laid) {
        if (laid.width == width)
            return laid.lines;
    }
    Laid& laid = _laid[_older];
    _older = 1 - _older;
    laid.width = width;
    laid.lines.clear();
    if (_text.isEmpty())
        return laid.lines;
    const QFontMetrics metrics(_font);
    if (_maxLines == 1) {
        laid.lines.append(metrics.elidedText(_text, Qt::ElideRight, width));
        return laid.lines;
    }
    const auto spans = lineSpans(_text, _font, width, _maxLines);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        // The last permitted line takes the whole rest of the text, not just its own span, so that
        // the ellipsis appears; simplified() turns breaks in that rest into spaces.
        if (_maxLines > 0 && i + 1 == _maxLines && spans.size() > _maxLines) {
            laid.lines.append(metrics.elidedText(_text.mid(spans[i].first).simplified(), Qt::ElideRight, width));
            break;
        }
        QString line = _text.mid(spans[i].first, spans[i].second);
        // A span can end in the spaces or the newline at which the line broke.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        laid.lines.append(line);
    }
    return laid.lines;
}

void TextBlock::draw(QPainter& painter, int x, int y, int width) const
{
    painter.setFont(_font);
    painter.setPen(_ink);
    // drawText places the baseline, so the ascent moves the first line's top to y.
    int baseline = y + QFontMetrics(_font).ascent();
    for (const QString& line : _linesFor(width)) {
        painter.drawText(x, baseline, line);
        baseline += _lineSpacing;
    }
}

}  // namespace client
