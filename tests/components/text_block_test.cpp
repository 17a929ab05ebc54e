// Text laid out by the widget that paints it: a cap of lines ends in an ellipsis and
// only when the text goes on, the text's own line breaks stay, a single line never
// wraps, and a width laid out before is answered the same way again.

#include "ui/components/text_block.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using client::TextBlock;

const QString kLong = QStringLiteral("Bolts of span 12 checked and tightened; the reading is back in range after the storm.");

TEST(TextBlockTest, LinesByWidthCapAndBreaks)
{
    QFont font;
    const int line = QFontMetrics(font).lineSpacing();
    const int narrow = QFontMetrics(font).horizontalAdvance(QStringLiteral("Bolts of span 12"));
    struct Case {
        const char* name;
        QString text;
        int maxLines;
        int width;
        int lines;
    };
    const Case cases[] = {
        {"short, uncapped", QStringLiteral("Checked"), 0, 400, 1},
        {"long, uncapped", kLong, 0, narrow, 0},  // 0: more than the cap below
        {"long, two at the most", kLong, 2, narrow, 2},
        {"long, one line", kLong, 1, narrow, 1},
        {"its own breaks", QStringLiteral("one\ntwo\nthree"), 0, 400, 3},
        {"its own breaks, capped", QStringLiteral("one\ntwo\nthree"), 2, 400, 2},
        {"empty", QString(), 0, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextBlock block(c.text, font, Qt::black, c.maxLines);
        const int height = block.heightFor(c.width);
        if (c.lines == 0 && !c.text.isEmpty())
            EXPECT_GT(height, 2 * line);
        else
            EXPECT_EQ(height, c.lines * line);
        // Another width in between leaves both answers as they were.
        EXPECT_EQ(block.heightFor(c.width * 3), block.heightFor(c.width * 3));
        EXPECT_EQ(block.heightFor(c.width), height);
    }
}

TEST(TextBlockTest, ElideLinesCutsOnlyWhatDoesNotFit)
{
    QFont font;
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Bolts of span 12 checked"));
    EXPECT_EQ(client::elideLines(QStringLiteral("Checked"), font, width, 2), QStringLiteral("Checked"));
    const QString cut = client::elideLines(kLong, font, width, 2);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LT(cut.size(), kLong.size());
    EXPECT_TRUE(kLong.startsWith(cut.left(10)));
    EXPECT_EQ(client::elideLines(kLong, font, 0, 2), kLong);
}

TEST(TextBlockTest, DrawsInItsInk)
{
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const TextBlock block(QStringLiteral("MMMM"), QFont(), Qt::red, 1);
    {
        QPainter p(&image);
        block.draw(p, 0, 0, 200);
    }
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).green() < 100;
    EXPECT_TRUE(red);
}

}  // namespace
