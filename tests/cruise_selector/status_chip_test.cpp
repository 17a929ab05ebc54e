// The status chip: icon only below 80 of width, the busy ring in place of the icon,
// the pill as narrow as its content, and the tooltip.

#include "support/fake_clock.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/status_chip.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using client::StatusChip;
using client::StatusChipLook;

// One fixed icon, label and colour, so tests differ only in the busy state and the tooltip.
StatusChipLook look(bool loading = false, std::optional<QString> tooltip = std::nullopt)
{
    return {client::glyphIcon(client::Glyph::check, 14, Qt::black), QStringLiteral("Initialized"), QColor(0x00B42A),
            loading, std::move(tooltip)};
}

struct WidthRow {
    const char* name;
    int width;
    bool compact;
};

class ChipWidth : public testing::TestWithParam<WidthRow> {};

// The limit itself is not compact: 79 hides the label, 80 keeps it. At 400 the pill stays as wide
// as its size hint and doesn't fill the chip; at 20 it is held to the width given if the icon and
// its padding need more.
TEST_P(ChipWidth, IconOnlyBelowEighty)
{
    support::FakeClock clock;
    StatusChip chip(look(), clock);
    chip.resize(GetParam().width, chip.sizeHint().height());
    EXPECT_EQ(chip.isCompact(), GetParam().compact);
    EXPECT_EQ(chip.shownLabel().isEmpty(), GetParam().compact);
    // The pill is the icon alone when compact, and never wider than given.
    const int content = GetParam().compact ? 2 * StatusChip::kPadX + StatusChip::kIconSize : chip.sizeHint().width();
    const int expected = std::min(GetParam().width, content);
    EXPECT_EQ(chip.pillRect().width(), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChipWidth,
                         testing::Values(WidthRow{"w79", 79, true}, WidthRow{"w80", 80, false},
                                         WidthRow{"w20", 20, true}, WidthRow{"w400", 400, false}),
                         [](const testing::TestParamInfo<WidthRow>& info) { return std::string(info.param.name); });

// Widths are compared as real numbers. Rounding 79.5 to 80 first would wrongly keep the label.
TEST(StatusChip, UnboundedWidthIsNotCompact)
{
    EXPECT_FALSE(StatusChip::isCompactAt(std::numeric_limits<qreal>::infinity()));
    EXPECT_TRUE(StatusChip::isCompactAt(79.5));
}

// 82 is just above the compact limit, so the label is wanted but lacks the room for its full text.
// An empty label is accepted too, for fonts where not even the ellipsis fits.
TEST(StatusChip, NarrowerThanItsLabelCutsItWithAnEllipsis)
{
    support::FakeClock clock;
    StatusChip chip(look(), clock);
    chip.resize(82, chip.sizeHint().height());
    ASSERT_FALSE(chip.isCompact());
    EXPECT_NE(chip.shownLabel(), "Initialized");
    EXPECT_TRUE(chip.shownLabel().endsWith(QChar(0x2026)) || chip.shownLabel().isEmpty());
    chip.resize(chip.sizeHint().width(), chip.sizeHint().height());
    EXPECT_EQ(chip.shownLabel(), "Initialized");
}

TEST(StatusChip, BusyShowsTheTurningRingAndKeepsTheLabel)
{
    support::FakeClock clock;
    QWidget window;
    auto* chip = new StatusChip(look(), clock, &window);
    chip->resize(chip->sizeHint());
    window.show();
    EXPECT_FALSE(chip->isSpinning());

    // The icon's place: a tick is drawn where the ring is not, and the other way.
    const auto markPixels = [&] {
        QImage image(chip->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        chip->render(&image);
        return image.copy(StatusChip::kPadX, chip->pillRect().center().y() - 7, 14, 14);
    };
    const QImage icon = markPixels();
    chip->setLook(look(true));
    EXPECT_TRUE(chip->isSpinning());
    EXPECT_EQ(chip->shownLabel(), "Initialized");
    const QImage ringA = markPixels();
    EXPECT_NE(ringA, icon);
    // The ring turns with the fake clock, so no real time has to pass.
    clock.advance(250);
    EXPECT_NE(markPixels(), ringA);

    // Hiding stops the ring although the look is still busy.
    chip->hide();
    EXPECT_FALSE(chip->isSpinning());
    chip->show();
    chip->setLook(look(false));
    EXPECT_FALSE(chip->isSpinning());
}

// A new look without a tooltip must also remove the one left by the look before.
TEST(StatusChip, TooltipOnlyWhenGiven)
{
    support::FakeClock clock;
    StatusChip chip(look(false, QStringLiteral("timed out")), clock);
    EXPECT_EQ(chip.toolTip(), "timed out");
    chip.setLook(look());
    EXPECT_TRUE(chip.toolTip().isEmpty());
}

}  // namespace
