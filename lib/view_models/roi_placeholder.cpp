#include "view_models/roi_placeholder.h"

#include "view_models/gaussian_blur.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <numbers>
#include <vector>

namespace client {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kShadowSigma = 8;

const QColor kBlueGrey100(207, 216, 220);
const QColor kBlueGrey200(176, 190, 197);
const QColor kBlueGrey300(144, 164, 174);
const QColor kBlueGrey400(120, 144, 156);
const QColor kTextColour(96, 125, 139);

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The grid over an opaque picture. A line 0.5 px wide centred on a pixel edge
// covers a quarter of the pixel on each side of it, so each line lightens two pixel
// rows or columns by white at a quarter of its opacity; where lines cross, their
// whites stack as painting one over the other would. Done on the pixels, since
// stroking 112 thin lines across the picture costs tens of milliseconds.
void drawGrid(QImage& image)
{
    const auto opacities = [](int length) {
        std::vector<double> keep(static_cast<std::size_t>(length), 1.0);
        for (int at = 0; at < length; at += 10) {
            const double opacity = (at % 40 == 0 ? 0.2 : 0.1) * 0.25;
            for (int side : {at - 1, at}) {
                if (side >= 0)
                    keep[static_cast<std::size_t>(side)] *= 1 - opacity;
            }
        }
        return keep;
    };
    const std::vector<double> columns = opacities(image.width());
    const std::vector<double> rows = opacities(image.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double keep = columns[static_cast<std::size_t>(x)] * rows[static_cast<std::size_t>(y)];
            if (keep == 1.0)
                continue;
            const auto lift = [keep](int c) { return static_cast<int>(std::lround(c * keep + 255 * (1 - keep))); };
            line[x] = qRgb(lift(qRed(line[x])), lift(qGreen(line[x])), lift(qBlue(line[x])));
        }
    }
}

// The card's shadow is drawn and blurred in a layer just big enough for the blur.
void drawShadow(QPainter& p, const QRectF& card)
{
    const QRectF shape = card.adjusted(-2, -2, 2, 2);
    const int margin = static_cast<int>(std::ceil(3 * kShadowSigma)) + 1;
    const QRect area = shape.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    // Black at 20 %: an alpha mask is all the shadow needs.
    QImage layer(area.size(), QImage::Format_Alpha8);
    if (layer.isNull())
        throw PlaceholderError("cannot allocate the shadow layer");
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        lp.setPen(Qt::NoPen);
        QColor black(Qt::black);
        black.setAlphaF(0.2F);
        lp.setBrush(black);
        lp.drawRoundedRect(shape, 12, 12);
    }
    p.drawImage(area.topLeft(), gaussianBlur(layer, kShadowSigma));
}

QFont textFont()
{
    QFont font;
    // Any CJK face the platform has; the first that exists wins.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("PingFang SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

}  // namespace

double placeholderDotRadius(int index, qint64 nowMs)
{
    return 4 + 2 * std::sin(std::fmod(1.5 * index + static_cast<double>(nowMs) / 300.0, std::numbers::pi));
}

QImage drawRoiPlaceholder(qint64 nowMs)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw PlaceholderError("cannot allocate a 640x480 picture");
    image.fill(Qt::transparent);
    {
        QPainter back(&image);
        if (!back.isActive())
            throw PlaceholderError("cannot paint on the picture");
        QLinearGradient background(0, 0, kWidth, kHeight);
        background.setColorAt(0.3, kBlueGrey100);
        background.setColorAt(0.9, kBlueGrey200);
        back.fillRect(QRectF(0, 0, kWidth, kHeight), background);
    }
    drawGrid(image);

    QPainter p(&image);
    if (!p.isActive())
        throw PlaceholderError("cannot paint on the picture");
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF card(kWidth / 2.0 - 120, kHeight / 2.0 - 35, 240, 70);
    drawShadow(p, card);
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.85));
    p.drawRoundedRect(card, 10, 10);
    QLinearGradient outline(card.topLeft(), card.bottomRight());
    outline.setColorAt(0, kBlueGrey300);
    outline.setColorAt(1, kBlueGrey400);
    p.setPen(QPen(QBrush(outline), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, 10, 10);

    p.setPen(Qt::NoPen);
    p.setBrush(kBlueGrey400);
    for (int i = 0; i < 3; ++i) {
        const double r = placeholderDotRadius(i, nowMs);
        p.drawEllipse(QPointF(card.center().x() - 20 + 20 * i, card.center().y() + 16), r, r);
    }

    const QString text = QStringLiteral("正在加载图像");
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    const double x = (kWidth - metrics.horizontalAdvance(text)) / 2;
    const double top = card.center().y() - metrics.height() - 4;
    p.setFont(font);
    p.setPen(kTextColour);
    p.drawText(QPointF(x, top + metrics.ascent()), text);

    p.setPen(QPen(kBlueGrey300, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2, 2, kWidth - 4, kHeight - 4));
    p.end();
    return image;
}

}  // namespace client
