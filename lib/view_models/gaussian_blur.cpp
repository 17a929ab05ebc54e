/*
 * Blurs a picture by spreading its pixels into a float buffer, running a one-dimensional Gaussian
 * along the rows and then along the columns, and rounding the result back to bytes. gaussianBlur()
 * picks the one-channel or four-channel route and builds the kernel both passes share. Values stay
 * in floating point between the passes, so rounding happens once, at the end.
 */
#include "view_models/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace client {
namespace {

// Sigma must be above 0, as it is divided by. The weights are scaled to add up to 1, which keeps
// an even area at its brightness. A sigma of 0.5 gives radius 2 and five weights, the middle one 1
// / 1.271, about 0.79.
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

// One pass of `Channels` floats a pixel along rows (`horizontal`) or columns.
template <int Channels>
void pass(const std::vector<float>& in, std::vector<float>& out, int width, int height,
          const std::vector<float>& kernel, bool horizontal)
{
    // `in` and `out` must be different buffers, because a pixel's neighbours are still read after
    // the pixel itself has been written.
    const int radius = static_cast<int>(kernel.size() / 2);
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // `step` leads to the next pixel on a line and `lineStep` to the next line, both in floats.
    // For a picture 10 wide with 4 channels, a column pass uses 40 and 4, a row pass 4 and 40.
    const std::size_t step = horizontal ? Channels : static_cast<std::size_t>(width) * Channels;
    const std::size_t lineStep = horizontal ? static_cast<std::size_t>(width) * Channels : Channels;
    for (int line = 0; line < lines; ++line) {
        const std::size_t base = static_cast<std::size_t>(line) * lineStep;
        for (int at = 0; at < length; ++at) {
            float acc[Channels] = {};
            // Neighbours outside the picture are skipped and the remaining weights are not
            // rescaled, which is what makes edges fade. At position 0 with radius 3, k runs from 0
            // to 3 and uses weights 3 to 6.
            const int from = std::max(0, at - radius);
            const int to = std::min(length - 1, at + radius);
            for (int k = from; k <= to; ++k) {
                const float w = kernel[static_cast<std::size_t>(k - at + radius)];
                const float* px = &in[base + static_cast<std::size_t>(k) * step];
                for (int c = 0; c < Channels; ++c)
                    acc[c] += w * px[c];
            }
            float* o = &out[base + static_cast<std::size_t>(at) * step];
            for (int c = 0; c < Channels; ++c)
                o[c] = acc[c];
        }
    }
}

// Clamping comes first because float sums can land slightly outside 0 to 255, which would wrap
// when stored in a byte.
int channel(float v)
{
    return static_cast<int>(std::lround(std::clamp(v, 0.0F, 255.0F)));
}

QImage blurMask(const QImage& mask, const std::vector<float>& kernel)
{
    const int width = mask.width();
    const int height = mask.height();
    std::vector<float> a(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes, while
        // the float buffer has no padding.
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            a[static_cast<std::size_t>(y) * width + x] = row[x];
    }
    std::vector<float> b(a.size());
    pass<1>(a, b, width, height, kernel, true);
    // The second pass writes back into `a`, so the finished picture is there and `b` is scratch
    // space.
    pass<1>(b, a, width, height, kernel, false);
    QImage out(width, height, QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>(channel(a[static_cast<std::size_t>(y) * width + x]));
    }
    return out;
}

// Expects 32-bit premultiplied pixels. Blurring premultiplied values keeps the colour of
// transparent pixels from bleeding into their neighbours.
QImage blurColour(const QImage& source, const std::vector<float>& kernel)
{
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
    std::vector<float> b(a.size());
    pass<4>(a, b, width, height, kernel, true);
    pass<4>(b, a, width, height, kernel, false);
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* px = &a[(static_cast<std::size_t>(y) * width + x) * 4];
            // Each channel is rounded separately, so an alpha of 99.499 and a red of 99.501 would
            // become 99 and 100; the alpha is needed first to cap the colours.
            const int alpha = channel(px[0]);
            // Premultiplied colour never exceeds its alpha.
            row[x] = qRgba(std::min(channel(px[1]), alpha), std::min(channel(px[2]), alpha),
                           std::min(channel(px[3]), alpha), alpha);
        }
    }
    return out;
}

}  // namespace

QImage gaussianBlur(const QImage& image, double sigma)
{
    const bool mask = image.format() == QImage::Format_Alpha8;
    QImage source = mask ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written as a negation so that a NaN sigma also returns here instead of reaching the kernel.
    if (source.isNull() || !(sigma > 0))
        return source;
    const std::vector<float> kernel = kernelOf(sigma);
    return mask ? blurMask(source, kernel) : blurColour(source, kernel);
}

}  // namespace client
