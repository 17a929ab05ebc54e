/*
 * Converts factory calibrations between JSON and records, and gives lists of them shared,
 * read-only storage. CalibrationList::fromJson checks each element and hands it to
 * FactoryCalibration::fromJson, so one bad element fails the whole list. The list's output methods
 * walk items(), which also covers a list that never had storage.
 */
#include "model/factory_calibration.h"

#include "model/record_reader.h"

namespace client {

FactoryCalibration FactoryCalibration::fromJson(const Json& object)
{
    return record::read("FactoryCalibration", [&] {
        json::expectObject(object, "FactoryCalibration");
        FactoryCalibration c;
        c.cameraId = json::readWhole(object, "cameraId");
        c.isCalibrated = json::read<bool>(object, "isCalibrated");
        c.ts = json::readWhole(object, "ts");
        c.targetModel = json::read<QString>(object, "targetModel");
        c.actualMeasureDistance = record::real(object, "actualMeasureDistance");
        // The region is required and must be an object, while the marks below may be missing; then
        // pixelPosition stays empty.
        c.roi = ROI::fromJson(json::expectObject(json::read<Json>(object, "roi"), json::keyLabel("roi")));
        if (const Json* marks = json::readObjectOpt(object, "pixelPosition"))
            c.pixelPosition = PixelPosition3Mark::fromJson(*marks);
        c.focalLength = json::readWholeOr(object, "focalLength", 0);
        return c;
    });
}

Json FactoryCalibration::toJson() const
{
    Json out = Json::object();
    out["cameraId"] = cameraId;
    out["isCalibrated"] = isCalibrated;
    out["ts"] = ts;
    out["targetModel"] = str(targetModel);
    out["actualMeasureDistance"] = actualMeasureDistance;
    out["roi"] = roi.toJson();
    if (pixelPosition)
        out["pixelPosition"] = pixelPosition->toJson();
    out["focalLength"] = focalLength;
    return out;
}

// Differs from toJson in the marks alone: the key is written here even without marks, as null,
// where toJson drops it.
Json FactoryCalibration::toMap() const
{
    Json out = Json::object();
    out["cameraId"] = cameraId;
    out["isCalibrated"] = isCalibrated;
    out["ts"] = ts;
    out["targetModel"] = str(targetModel);
    out["actualMeasureDistance"] = actualMeasureDistance;
    out["pixelPosition"] = pixelPosition ? pixelPosition->toJson() : Json(nullptr);
    out["roi"] = roi.toJson();
    out["focalLength"] = focalLength;
    return out;
}

FactoryCalibration FactoryCalibration::copyWith(const Changes& changes) const
{
    // Starts from a full copy, so whatever Changes does not name carries over. An empty optional
    // means keep, while a set one replaces even when it holds 0 or an empty text: focalLength 50
    // with a change of 0 becomes 0.
    FactoryCalibration copy = *this;
    if (changes.targetModel)
        copy.targetModel = *changes.targetModel;
    if (changes.actualMeasureDistance)
        copy.actualMeasureDistance = *changes.actualMeasureDistance;
    if (changes.roi)
        copy.roi = *changes.roi;
    if (changes.focalLength)
        copy.focalLength = *changes.focalLength;
    return copy;
}

const std::vector<FactoryCalibration>& CalibrationList::items() const
{
    // A default-constructed list holds no vector, but this returns a reference, so it needs an
    // empty vector that outlives the call. Sharing one static also lets begin() and end(), which
    // each call items(), return iterators into the same vector.
    static const std::vector<FactoryCalibration> kEmpty;
    return _items ? *_items : kEmpty;
}

CalibrationList CalibrationList::fromJson(const Json& array, std::string_view label)
{
    json::expectArray(array, label);
    std::vector<FactoryCalibration> items;
    items.reserve(array.size());
    for (const Json& element : array) {
        // Checked here first so that a non-object element is reported under the list's label.
        json::expectObject(element, std::string(label) + " element");
        items.push_back(FactoryCalibration::fromJson(element));
    }
    // The vector moves into new shared storage, which gives the list its identity; later copies
    // share it, while another parse does not.
    return CalibrationList(std::move(items));
}

Json CalibrationList::toJson() const
{
    Json out = Json::array();
    for (const FactoryCalibration& c : items())
        out.push_back(c.toJson());
    return out;
}

QString CalibrationList::toString() const
{
    return listText(items(), [](const FactoryCalibration& c) {
        // Each entry prints as the type name followed by its toJson text, so absent marks do not
        // appear in it.
        return QStringLiteral("FactoryCalibration") + json::dumpString(c.toJson());
    });
}

}  // namespace client
