/*
 * Builds a settings tile as a tool button with an icon chosen by entry and a label broken by hand,
 * since a tool button does not wrap its text. The label is fetched once, so a change of language
 * needs new tiles. Size and click handling are left to the caller.
 */
#include "ui/device_home/setting_tiles.h"

#include "ui/components/glyph_icon.h"

#include <QFontMetrics>
#include <QToolButton>

namespace client {
namespace {

constexpr int kIconSide = 32;
// Ten pixels less than the 120 px tile width that `SettingTab` sets, so a full line still fits
// inside the button.
constexpr int kLabelWidth = 110;

Glyph tileGlyph(SettingEntry entry)
{
    switch (entry) {
    case SettingEntry::deviceInfo: return Glyph::info;
    case SettingEntry::targetManagement: return Glyph::target;
    case SettingEntry::parameterConfig: return Glyph::sliders;
    case SettingEntry::fillLight: return Glyph::bulb;
    case SettingEntry::batteryManagement: return Glyph::battery;
    case SettingEntry::image: return Glyph::image;
    case SettingEntry::measurement: return Glyph::play;
    case SettingEntry::timed: return Glyph::clock;
    case SettingEntry::stop: return Glyph::stop;
    case SettingEntry::restart: return Glyph::refresh;
    case SettingEntry::shutdown: return Glyph::power;
    case SettingEntry::ethernetConfig: return Glyph::network;
    case SettingEntry::wifiSettings: return Glyph::wifi;
    case SettingEntry::timeAndRegion: return Glyph::globe;
    case SettingEntry::firmwareUpgrade: return Glyph::upload;
    case SettingEntry::fusion: return Glyph::cube;
    case SettingEntry::cloudConnection: return Glyph::cloud;
    case SettingEntry::factoryConfig: return Glyph::gear;
    }
    // Reached only by a value outside the cases. The switch has no default, which lets the
    // compiler warn when a new entry lacks a glyph.
    return Glyph::info;
}

// At most two lines of the label, the second cut with an ellipsis.
QString twoLines(const QString& label, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(label) <= kLabelWidth)
        return label;
    // Shortens the label until it fits, keeping at least one character, then moves back to the
    // last space. If the first 12 characters of "Battery Management" fit, the space at index 7
    // gives "Battery" and "Management". Without a usable space the word itself is split.
    int cut = label.size();
    while (cut > 1 && metrics.horizontalAdvance(label.left(cut)) > kLabelWidth)
        --cut;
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
    // Stays whole for the tooltip and the accessible name, which keep the words an ellipsis may
    // hide. The '&' signs are doubled only after wrapping, so they do not distort the measured
    // width.
    const QString label = settingEntryLabel(entry);
    button->setObjectName(QStringLiteral("settingTile"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kIconSide, kIconSide));
    // The same blue in every theme.
    button->setIcon(glyphIcon(tileGlyph(entry), kIconSide, QColor(0x00, 0x52, 0xd9)));
    // A tool button reads '&' as a mnemonic mark.
    button->setText(twoLines(label, button->fontMetrics()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

}  // namespace client
