// The one-line label cut with an ellipsis: at the width it asks for, its text is drawn
// whole in every font size, even where glyphs advance by fractions of a pixel; given
// less, it is cut and its tooltip holds the whole text.

#include "ui/components/elided_label.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(ElidedLabelTest, ItsSizeHintHoldsTheWholeTextAndLessCutsIt)
{
    const QStringList texts{QStringLiteral("Ada Fielding"), QStringLiteral("Not Logged In"),
                            QStringLiteral("Ada Field"), QStringLiteral("Marguerite Oyelaran-Whitcombe")};
    for (const bool bold : {false, true}) {
        for (const qreal points : {9.0, 10.5, 11.3, 12.0, 13.7, 14.2}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(points) + (bold ? "pt bold" : "pt"));
                QFont font;
                font.setPointSizeF(points);
                font.setBold(bold);
                font.setHintingPreference(QFont::PreferNoHinting);
                client::ElidedLabel label;
                label.setFont(font);
                label.setText(text);
                const QSize hint = label.sizeHint();
                EXPECT_EQ(label.fontMetrics().elidedText(text, Qt::ElideRight, hint.width()), text)
                    << "asks for " << hint.width() << " px";
                label.resize(hint);
                label.show();
                EXPECT_FALSE(label.isElided());
                EXPECT_TRUE(label.toolTip().isEmpty());

                label.resize(hint.width() / 2, hint.height());
                EXPECT_TRUE(label.isElided());
                EXPECT_EQ(label.toolTip(), text);
            }
        }
    }
}

}  // namespace
