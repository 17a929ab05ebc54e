/*
 * Moves a camera region between its JSON form, its whole-number struct and a rectangle on the
 * display canvas. A canvas rectangle becomes a region by way of JSON: buildRoiFromReact scales it
 * into an object and ROI::fromJson reads that object back, so its required keys and truncation
 * apply on this path too. roi2rect goes the other way. Both directions ask ScaleConverter for the
 * resolution at the moment of the call, so a round trip keeps its place only while that value
 * stays the same.
 */
#include "model/roi.h"

#include "model/record_reader.h"
#include "model/scale_converter.h"

#include <cmath>

namespace client {

ROI ROI::fromJson(const Json& object)
{
    return record::read("ROI", [&] {
        json::expectObject(object, "ROI");
        ROI roi;
        roi.x = json::readWhole(object, "x");
        roi.y = json::readWhole(object, "y");
        roi.width = json::readWhole(object, "width");
        roi.height = json::readWhole(object, "height");
        roi.factorX = json::readWholeOr(object, "factorX", 1);
        roi.factorY = json::readWholeOr(object, "factorY", 1);
        return roi;
    });
}

Json ROI::toJson() const
{
    Json out = Json::object();
    out["x"] = x;
    out["y"] = y;
    out["width"] = width;
    out["height"] = height;
    out["factorX"] = factorX;
    out["factorY"] = factorY;
    return out;
}

QString ROI::toString() const
{
    return TextForm(QStringLiteral("ROI"))
        .add("x", x)
        .add("y", y)
        .add("width", width)
        .add("height", height)
        .add("factorX", factorX)
        .add("factorY", factorY)
        .text();
}

Json buildRoiFromReact(const DisplayRect& rect)
{
    const QSizeF device = ScaleConverter::deviceResolution();
    const double w = device.width();
    const double h = device.height();
    Json out = Json::object();
    if (rect.isZero()) {
        // At 3840 × 2160 this gives x = 245 * 3840 / 640 = 1470 and y = 165 * 2160 / 480 = 742.5,
        // which ROI::fromJson later cuts to 742.
        out["x"] = 245 * w / ScaleConverter::kCanvasWidth;
        out["y"] = 165 * h / ScaleConverter::kCanvasHeight;
        out["width"] = w * 150 / ScaleConverter::kCanvasWidth;
        out["height"] = h * 150 / ScaleConverter::kCanvasHeight;
    } else {
        const DisplayRect scaled = ScaleConverter::scaleRectToOriginal(rect, device);
        out["x"] = static_cast<qint64>(std::trunc(scaled.left));
        out["y"] = static_cast<qint64>(std::trunc(scaled.top));
        // The scaled edges are subtracted first and the difference truncated. At a scale of 6,
        // edges 10.3 and 20.2 give 59.4, so 59; subtracting truncated edges would give 60.
        out["width"] = static_cast<qint64>(std::trunc(scaled.right - scaled.left));
        out["height"] = static_cast<qint64>(std::trunc(scaled.bottom - scaled.top));
    }
    out["factorX"] = 1;
    out["factorY"] = 1;
    return out;
}

ROI roiFromRect(const DisplayRect& rect)
{
    return ROI::fromJson(buildRoiFromReact(rect));
}

DisplayRect roi2rect(const ROI& roi)
{
    const QSizeF device = ScaleConverter::deviceResolution();
    const double sx = device.width() / ScaleConverter::kCanvasWidth;
    const double sy = device.height() / ScaleConverter::kCanvasHeight;
    const double left = static_cast<double>(roi.x) / sx;
    const double top = static_cast<double>(roi.y) / sy;
    // Rebuilds the far edge from size plus origin: at a scale of 6, x 1470 and width 900 give 150
    // + 245 = 395.
    const double right = static_cast<double>(roi.width) / sx + static_cast<double>(roi.x) / sx;
    const double bottom = static_cast<double>(roi.height) / sy + static_cast<double>(roi.y) / sy;
    return DisplayRect{left, top, right, bottom};
}

}  // namespace client
