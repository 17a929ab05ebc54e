/*
 * Builds a grid of theme colour cells, paints them and lets a tap change the configured colour. A
 * tap goes to the config, and the resulting stateChanged runs _update(), which selects the cell
 * whose colour matches. A cell stores just its enum value; its gradient, label and code are
 * derived from that while painting.
 */
#include "ui/settings/theme_color_setting_page.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/settings/unit_appbar.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {
namespace {

constexpr QRgb kMaterialBlue = 0xFF2196F3;
constexpr QRgb kMaterialGrey = 0xFF9E9E9E;
// The order sets the gradient from left to right, from shade 50 to shade 900.
constexpr std::array<int, 10> kShadeKeys = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

QColor withAlpha(QRgb rgb, int alpha)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlpha(alpha);
    return c;
}

}  // namespace

QString themeColorLabel(ThemeColor color)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (color) {
    case ThemeColor::red:
        return t.themeColorRed();
    case ThemeColor::orange:
        return t.themeColorOrange();
    case ThemeColor::yellow:
        return t.themeColorYellow();
    case ThemeColor::green:
        return t.themeColorGreen();
    case ThemeColor::blue:
        return t.themeColorBlue();
    case ThemeColor::indigo:
        return t.themeColorIndigo();
    case ThemeColor::purple:
        return t.themeColorPurple();
    case ThemeColor::dark:
        return t.themeColorDark();
    }
    // Reached only by a value outside the listed colours, which gets an empty label. Without a
    // default case the compiler can warn when a new colour has no label.
    return {};
}

QString themeColorCode(ThemeColor color)
{
    // Base 16, padded with zeros to eight digits: a primary of 0xFF2196F3 gives "#FF2196F3".
    return QStringLiteral("#%1").arg(swatchOf(color).primary, 8, 16, QLatin1Char('0')).toUpper();
}

ThemeColorCell::ThemeColorCell(ThemeColor color, QWidget* parent) : ChoiceCell(parent), _color(color)
{
    setObjectName(QStringLiteral("themeColorCell"));
    setMinimumHeight(90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor ThemeColorCell::headerColor() const
{
    // The selected strip is also the more opaque one, 88 against 55 of 255, so less of the
    // gradient shows through.
    return isSelected() ? withAlpha(kMaterialBlue, 88) : withAlpha(kMaterialGrey, 55);
}

void ThemeColorCell::changeEvent(QEvent* event)
{
    // Only the label depends on outside state here. The colours come from the cell's own swatch
    // and fixed constants, so a palette change needs no repaint of its own.
    if (event->type() == QEvent::LanguageChange)
        update();
    ChoiceCell::changeEvent(event);
}

void ThemeColorCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    const ColorSwatch& swatch = swatchOf(_color);
    QLinearGradient fill(box.topLeft(), box.topRight());
    // Spreads the ten shades evenly from 0 to 1: index 0 lands on 0, index 3 on 3/9 and index 9 on
    // 1. Without the cast the integer division would put all but the last stop on 0.
    for (std::size_t i = 0; i < kShadeKeys.size(); ++i)
        fill.setColorAt(static_cast<qreal>(i) / (kShadeKeys.size() - 1), QColor::fromRgba(swatch.shade(kShadeKeys[i])));
    p.fillPath(shape, fill);

    QFont label = font();
    label.setBold(true);
    label.setPixelSize(18);
    p.setFont(label);
    p.setPen(Qt::white);
    // In a cell of 150 by 100 the label's area starts at y 46, below the strip that ends at 30.
    const QRectF below(box.left(), box.center().y() - 4, box.width(), box.height() / 2);
    p.drawText(below, Qt::AlignHCenter | Qt::AlignTop, themeColorLabel(_color));

    // The strip shares the box's upper corners.
    p.save();
    // The strip is a plain rectangle, so without the clip its upper corners would stick out past
    // the rounded box. The surrounding save() and restore() limit the clip to the strip, its text
    // and the dot.
    p.setClipPath(shape);
    const QRectF header(box.left(), box.top(), box.width(), kHeaderHeight);
    p.fillRect(header, headerColor());
    QFont code = font();
    code.setPixelSize(12);
    p.setFont(code);
    p.setPen(Qt::white);
    p.drawText(header, Qt::AlignCenter, themeColorCode(_color));
    if (isSelected()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(header.right() - 12, header.center().y()), 3.5, 3.5);
    }
    p.restore();
}

ThemeColorSettingPage::ThemeColorSettingPage(client::AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("themeColorSettingPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#themeColorSettingPage { background: palette(window); }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar is created without a title; liveText() on the next line supplies it.
    _bar = newUnitAppbar(QString(), this);
    l10n::liveText(_bar, &client::AppBar::setTitle, &l10n::AppL10n::themeColorSetting);
    layout->addWidget(_bar);

    ChoiceGrid grid(this);
    AppConfigBloc& config = services.config();
    for (const ThemeColor color : kThemeColors) {
        auto* cell = new ThemeColorCell(color, grid.grid());
        // The colour is captured by value and the config by reference, so the config must outlive
        // the taps.
        _taps.push_back(grid.add(cell, services.clock(), [&config, color] { config.switchThemeColor(color); }));
        _cells.push_back(cell);
    }
    grid.close();
    layout->addWidget(grid.scroll(), 1);
    // Applies the current state once by hand, after the cells are in place; the signal covers
    // later changes.
    _update(config.state());
    connect(&config, &AppConfigBloc::stateChanged, this, &ThemeColorSettingPage::_update);
}

void ThemeColorSettingPage::_update(const AppConfig& config)
{
    for (ThemeColorCell* cell : _cells)
        cell->setSelected(cell->color() == config.themeColor);
}

}  // namespace app
