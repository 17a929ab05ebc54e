#pragma once

// Plain text laid out and painted by the widget that shows it, for lists long enough
// that one label per text would cost more than the texts themselves: broken into
// lines at a width, at most a number of lines, the last cut with an ellipsis.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;

namespace client {

// `text` cut to `lines` lines of `width`, the last ending in an ellipsis when cut.
[[nodiscard]] QString elideLines(const QString& text, const QFont& font, int width, int lines);

class TextBlock {
public:
    TextBlock() = default;
    // `maxLines` 0: as many as the text needs; 1 also keeps the text on one line.
    TextBlock(QString text, QFont font, QColor ink, int maxLines = 0);

    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] bool isEmpty() const { return _text.isEmpty(); }
    // The height of the text laid out for `width`; the last two widths are kept.
    [[nodiscard]] int heightFor(int width) const;
    // Paints the lines laid out for `width` with their top-left at (x, y).
    void draw(QPainter& painter, int x, int y, int width) const;

private:
    struct Laid {
        int width = -1;
        QStringList lines;
    };

    const QStringList& _linesFor(int width) const;

    QString _text;
    QFont _font;
    QColor _ink;
    int _maxLines = 0;
    int _lineSpacing = 0;
    mutable Laid _laid[2];
    mutable int _older = 0;
};

}  // namespace client
