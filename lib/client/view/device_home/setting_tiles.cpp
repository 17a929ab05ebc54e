/*
 * Builds the button for one settings entry: a badge with the label's initial above the label on at
 * most two lines. The full label also goes into the tooltip and the accessible name, because the
 * visible text may be cut.
 */
#include "client/view/device_home/setting_tiles.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace client {
namespace {

constexpr int kIconSide = 32;
constexpr int kLabelWidth = 110;

// A round badge with the entry's initial: plain, and the same in every theme.
QIcon tileIcon(const QString& label, const QColor& ink)
{
    // 64 device pixels at ratio 2 give 32 logical units. The circle is inset by 2 so that its pen,
    // 2 wide, stays inside.
    QPixmap pixmap(kIconSide * 2, kIconSide * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.drawEllipse(QRectF(2, 2, kIconSide - 4, kIconSide - 4));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.drawText(QRectF(0, 0, kIconSide, kIconSide), Qt::AlignCenter, label.left(1).toUpper());
    return QIcon(pixmap);
}

// At most two lines of the label, the second cut with an ellipsis.
QString twoLines(const QString& label, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(label) <= kLabelWidth)
        return label;
    int cut = label.size();
    // Stops at one character, so the first line is not left empty however wide the font.
    while (cut > 1 && metrics.horizontalAdvance(label.left(cut)) > kLabelWidth)
        --cut;
    // The search includes the character at the cut, so a word that just fits stays whole. If
    // "Battery management" fits up to 12 characters, the space at 7 moves the break there. With no
    // space, the word itself is split.
    const int space = label.lastIndexOf(QLatin1Char(' '), cut);
    if (space > 0)
        cut = space;
    return label.left(cut).trimmed() + QLatin1Char('\n')
           + metrics.elidedText(label.mid(cut).trimmed(), Qt::ElideRight, kLabelWidth);
}

}  // namespace

QToolButton* settingTile(SettingEntry entry, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QString label = settingEntryLabel(entry);
    button->setObjectName(QStringLiteral("settingTile"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setIcon(tileIcon(label, QColor(0x00, 0x52, 0xd9)));
    // A tool button reads '&' as a mnemonic mark.
    button->setText(twoLines(label, button->fontMetrics()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

}  // namespace client
