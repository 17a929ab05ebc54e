/*
 * Blurs an image with a Gaussian, run as a horizontal and then a vertical pass, so the cost per
 * pixel grows with the radius and not with its square. gaussianBlur unpacks premultiplied pixels
 * to floats, sends them through pass twice with the kernel from kernelOf, and packs the rounded
 * result into a new image.
 */
#include "client/view_models/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace client {
namespace {

// Weights reach three sigmas to each side and are divided by their sum, so a flat area keeps its
// level. Sigma 1 gives radius 3 and 7 weights, the middle one about 0.40. Sigma must be above
// zero, as it is a divisor.
std::vector<float> kernelOf(double sigma)
{
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : kernel)
        w = static_cast<float>(w / sum);
    return kernel;
}

// One pass along rows (`horizontal`) or columns, from `in` (4 floats a pixel) to `out`.
void pass(const std::vector<float>& in, std::vector<float>& out, int width, int height, const std::vector<float>& kernel,
          bool horizontal)
{
    const int radius = static_cast<int>(kernel.size() / 2);
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Distance in floats between neighbours on the line: 4 along a row, a full row of 4 × width
    // down a column.
    const std::size_t step = horizontal ? 4 : static_cast<std::size_t>(width) * 4;
    for (int line = 0; line < lines; ++line) {
        const std::size_t base = horizontal ? static_cast<std::size_t>(line) * width * 4 : static_cast<std::size_t>(line) * 4;
        for (int at = 0; at < length; ++at) {
            float acc[4] = {0, 0, 0, 0};
            // Samples past the edge are left out and the weights are not rescaled, so borders fade
            // as if transparent pixels lay outside. With sigma 1, the first pixel of a long opaque
            // row keeps about 0.70 of its alpha, 255 becoming about 178.
            const int from = std::max(0, at - radius);
            const int to = std::min(length - 1, at + radius);
            for (int k = from; k <= to; ++k) {
                const float w = kernel[static_cast<std::size_t>(k - at + radius)];
                const float* px = &in[base + static_cast<std::size_t>(k) * step];
                acc[0] += w * px[0];
                acc[1] += w * px[1];
                acc[2] += w * px[2];
                acc[3] += w * px[3];
            }
            float* o = &out[base + static_cast<std::size_t>(at) * step];
            o[0] = acc[0];
            o[1] = acc[1];
            o[2] = acc[2];
            o[3] = acc[3];
        }
    }
}

}  // namespace

QImage gaussianBlur(const QImage& image, double sigma)
{
    // Averaging premultiplied colour weights it by alpha, so transparent pixels add no colour of
    // their own.
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The negated test also catches a NaN sigma; the caller then gets the converted, unblurred
    // image.
    if (source.isNull() || !(sigma > 0))
        return source;
    const int width = source.width();
    const int height = source.height();
    std::vector<float> a(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            float* px = &a[(static_cast<std::size_t>(y) * width + x) * 4];
            px[0] = static_cast<float>(qAlpha(row[x]));
            px[1] = static_cast<float>(qRed(row[x]));
            px[2] = static_cast<float>(qGreen(row[x]));
            px[3] = static_cast<float>(qBlue(row[x]));
        }
    }
    const std::vector<float> kernel = kernelOf(sigma);
    std::vector<float> b(a.size());
    pass(a, b, width, height, kernel, true);
    // The buffers swap roles: pass overwrites each value of its output, so the first buffer can
    // take the final result, but input and output must be different vectors.
    pass(b, a, width, height, kernel, false);

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0F, 255.0F))); };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* px = &a[(static_cast<std::size_t>(y) * width + x) * 4];
            const int alpha = channel(px[0]);
            // Premultiplied colour never exceeds its alpha.
            row[x] = qRgba(std::min(channel(px[1]), alpha), std::min(channel(px[2]), alpha),
                           std::min(channel(px[3]), alpha), alpha);
        }
    }
    return out;
}

}  // namespace client
