/*
 * Builds a grid of font cells, paints them and lets a tap change the configured font. A tap only
 * calls the config; the new state comes back through stateChanged to _update(), which marks the
 * matching cell and hands the cells the language. A cell stores its font name and language, but
 * looks up the font, theme colour and sample text while painting, so a repaint is enough to
 * refresh it.
 */
#include "ui/settings/font_setting_page.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {
namespace {

constexpr QRgb kMaterialBlue = 0xFF2196F3;
constexpr QRgb kMaterialGrey = 0xFF9E9E9E;
constexpr QRgb kPaleBlue = 0xFFE3F2FD;

// Replaces the alpha instead of scaling it: 88 of 255 is about 35 per cent opaque.
QColor withAlpha(const QColor& color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

}  // namespace

FontCell::FontCell(const QString& fontName, l10n::Language language, QWidget* parent)
    : ChoiceCell(parent), _fontName(fontName), _language(language)
{
    setObjectName(QStringLiteral("fontCell"));
    setMinimumHeight(100);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont FontCell::sampleFont() const
{
    return configFont(_fontName, _language);
}

// The font is resolved from the name and the language at paint time, so storing the language and
// repainting is enough.
void FontCell::setLanguage(l10n::Language language)
{
    _language = language;
    update();
}

QColor FontCell::headerColor() const
{
    return withAlpha(QColor::fromRgba(isSelected() ? kMaterialBlue : kMaterialGrey), 88);
}

void FontCell::changeEvent(QEvent* event)
{
    // The sample text depends on the language and the gradient's right end on the theme's primary
    // colour; both are read in paintEvent().
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        update();
    ChoiceCell::changeEvent(event);
}

void FontCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // Square upper corners, rounded lower ones.
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    shape.addRect(QRectF(box.left(), box.top(), box.width(), 8));
    // The added strip overlaps the rounded rectangle. Under the default odd-even rule the overlap
    // would count as outside and stay unpainted; the winding rule makes the two one shape. The
    // strip is 8 high, like the corner radius, so it covers both upper corners completely.
    shape.setFillRule(Qt::WindingFill);
    const QColor primary = activeTheme().primary;
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, QColor::fromRgba(kPaleBlue));
    fill.setColorAt(1, withAlpha(primary, 88));
    p.fillPath(shape.simplified(), fill);

    QFont sample = sampleFont();
    sample.setPixelSize(16);
    p.setFont(sample);
    p.setPen(Qt::black);
    // The space under the strip: in a cell of 150 by 110 it starts at y 38 and is 138 wide and 72
    // high.
    const QRectF below(box.left() + 6, box.top() + kHeaderHeight + 8, box.width() - 12,
                       box.height() - kHeaderHeight - 8);
    p.drawText(below, Qt::AlignHCenter | Qt::AlignVCenter, l10n::AppL10n::of().fontSample());

    const QRectF header(box.left(), box.top(), box.width(), kHeaderHeight);
    p.fillRect(header, headerColor());
    QFont name = sampleFont();
    name.setPixelSize(13);
    p.setFont(name);
    p.setPen(Qt::black);
    // The right inset of 20 keeps the name clear of the dot, which spans 13.5 to 6.5 pixels from
    // the strip's right edge.
    p.drawText(header.adjusted(8, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, _fontName);
    if (isSelected()) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawEllipse(QPointF(header.right() - 10, header.center().y()), 3.5, 3.5);
    }
}

FontSettingPage::FontSettingPage(client::AppServices& services, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title follows the application font.
    _bar = new client::AppBar(QString(), this);
    l10n::liveText(_bar, &client::AppBar::setTitle, &l10n::AppL10n::fontSetting);
    layout->addWidget(_bar);

    ChoiceGrid grid(this);
    AppConfigBloc& config = services.config();
    for (const QString& name : fontFamilies()) {
        auto* cell = new FontCell(name, config.state().language, grid.grid());
        // The name is captured by copy because the loop's reference ends with the iteration; the
        // config is captured by reference and must outlive the taps.
        _taps.push_back(grid.add(cell, services.clock(), [&config, name] { config.switchFontFamily(name); }));
        _cells.push_back(cell);
    }
    grid.close();
    layout->addWidget(grid.scroll(), 1);
    // The signal reports later changes only, so the first state is applied by hand, once the cells
    // exist.
    _update(config.state());
    connect(&config, &AppConfigBloc::stateChanged, this, &FontSettingPage::_update);
}

void FontSettingPage::_update(const AppConfig& config)
{
    for (FontCell* cell : _cells) {
        // If the configured family matches no cell's name, no cell is selected.
        cell->setSelected(cell->fontName() == config.fontFamily);
        cell->setLanguage(config.language);
    }
}

}  // namespace app
