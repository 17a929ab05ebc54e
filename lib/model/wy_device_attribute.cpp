/*
 * Reads an instrument's attribute set from JSON, writes it back and renders it as text, with one
 * table, kFields, driving all three. An entry pairs a print name and a JSON key with either a
 * member pointer or a Special tag. fromJson, toJson and toString walk the table and let std::visit
 * choose by the entry's kind; tagged entries go on to readSpecial, writeSpecial or specialText.
 * qHash builds on toJson, so a member left out of kFields would still count in operator== but be
 * missed by reading, writing, text and hash.
 */
#include "model/wy_device_attribute.h"

#include "model/record_reader.h"

#include <QHash>

#include <array>
#include <variant>

namespace client {
namespace {

using A = WyDeviceAttribute;

// Tags the fields whose type or rule for a missing value does not fit the three plain
// member-pointer kinds. A new tag needs a case in readSpecial, writeSpecial and specialText.
enum class Special { status, sampleFreq, filter, calibrations, ntpServer, thermostat };
using Field = std::variant<QString A::*, bool A::*, qint64 A::*, Special>;

// The name goes into the text form and the key into JSON; they differ only for the two firmware
// fields. The array size of kFields must match its entries, since a surplus slot would hold null
// pointers for both.
struct Entry {
    const char* name;
    const char* key;
    Field field;
};

// Field order is the order of reading, writing and the text form.
const std::array<Entry, 40> kFields{{
    {"model", "model", &A::model},
    {"wyID", "wyID", &A::wyID},
    {"deviceName", "deviceName", &A::deviceName},
    {"ccid", "ccid", &A::ccid},
    {"indicatorLight", "indicatorLight", &A::indicatorLight},
    {"currentFwTitle", "current_fw_title", &A::currentFwTitle},
    {"currentFwVersion", "current_fw_version", &A::currentFwVersion},
    {"captureNum", "captureNum", &A::captureNum},
    {"irAutoMax", "irAutoMax", &A::irAutoMax},
    {"irAutoMin", "irAutoMin", &A::irAutoMin},
    {"irAuto", "irAuto", &A::irAuto},
    {"ae", "ae", &A::ae},
    {"irAutoMute", "irAutoMute", &A::irAutoMute},
    {"reportEnvStatusInterval", "reportEnvStatusInterval", &A::reportEnvStatusInterval},
    {"sigmaXDirection", "sigmaXDirection", &A::sigmaXDirection},
    {"sigmaYDirection", "sigmaYDirection", &A::sigmaYDirection},
    {"stableSample", "stableSample", &A::stableSample},
    {"uploadTailorData", "uploadTailorData", &A::uploadTailorData},
    {"observeDisp", "observeDisp", &A::observeDisp},
    {"observeDispInterval", "observeDispInterval", &A::observeDispInterval},
    {"wyBrightnessThr", "wyBrightnessThr", &A::wyBrightnessThr},
    {"showCameraId", "showCameraId", &A::showCameraId},
    {"showROI", "showROI", &A::showROI},
    {"showTs", "showTs", &A::showTs},
    {"batteryCharge", "batteryCharge", &A::batteryCharge},
    {"batteryLoadCutoff", "batteryLoadCutoff", &A::batteryLoadCutoff},
    {"wyDeviceStatus", "wyDeviceStatus", Special::status},
    {"wyMaxSampleFreq", "wyMaxSampleFreq", Special::sampleFreq},
    {"wyMCUFirmwareV", "wyMCUFirmwareV", &A::wyMCUFirmwareV},
    {"signalQuality", "signalQuality", &A::signalQuality},
    {"sim", "sim", &A::sim},
    {"filter", "filter", Special::filter},
    {"wyReportSelfAdaptiveInterval", "wyReportSelfAdaptiveInterval", &A::wyReportSelfAdaptiveInterval},
    {"rotationWaitTime", "rotationWaitTime", &A::rotationWaitTime},
    {"cruisePointMeasureTime", "cruisePointMeasureTime", &A::cruisePointMeasureTime},
    {"pwm", "pwm", &A::pwm},
    {"cameraFactoryCalibrations", "cameraFactoryCalibrations", Special::calibrations},
    {"ntpServer", "ntpServer", Special::ntpServer},
    {"thermostat", "thermostat", Special::thermostat},
    {"motorVelocity", "motorVelocity", &A::motorVelocity},
}};

// Fills one tagged field of a set that still holds its member initialisers, so a case that assigns
// nothing leaves the default in place.
void readSpecial(A& a, Special which, const Json& object, const char* key)
{
    switch (which) {
    case Special::status: {
        // An absent key gives idle, and so does a value that is not text: the number 1 reads as
        // idle, the text "1" as measuring.
        const auto it = object.find(key);
        a.wyDeviceStatus = it == object.end() ? WyDeviceStatus(WyDeviceStatus::idle) : A::parseDeviceStatus(*it);
        return;
    }
    case Special::sampleFreq:
        // The fallback repeats the member initialiser in the header; change the two together.
        a.wyMaxSampleFreq = json::readOr<double>(object, key, 1.0);
        return;
    case Special::filter:
        // Without a filter object the field keeps its default: type "none" with the windows 6 and
        // 10.
        if (const Json* value = json::readObjectOpt(object, key))
            a.filter = Filter::fromJson(*value);
        return;
    case Special::calibrations:
        // When no value comes back, the empty list from the member initialiser stays, which keeps
        // the optional filled after a read.
        if (auto value = json::readOpt<Json>(object, key))
            a.cameraFactoryCalibrations = CalibrationList::fromJson(*value, json::keyLabel(key));
        return;
    case Special::ntpServer:
        a.ntpServer = json::readOpt<QString>(object, key);
        return;
    case Special::thermostat:
        if (const Json* value = json::readObjectOpt(object, key))
            a.thermostat = Thermostat::fromJson(*value);
        return;
    }
}

// An absent optional leaves its key out of the object; no null is written for it.
void writeSpecial(const A& a, Special which, Json& out, const char* key)
{
    switch (which) {
    case Special::status: out[key] = str(a.wyDeviceStatus.toJson()); return;
    case Special::sampleFreq: out[key] = a.wyMaxSampleFreq; return;
    case Special::filter: out[key] = a.filter.toJson(); return;
    case Special::calibrations:
        // A removed list does not come back as removed: its key is left out here, and reading that
        // JSON again gives an empty list.
        if (a.cameraFactoryCalibrations)
            out[key] = a.cameraFactoryCalibrations->toJson();
        return;
    case Special::ntpServer:
        if (a.ntpServer)
            out[key] = str(*a.ntpServer);
        return;
    case Special::thermostat:
        if (a.thermostat)
            out[key] = a.thermostat->toJson();
        return;
    }
}

// Gives the value part only; toString adds the field name. An absent calibration list or
// thermostat prints as null, so its field still shows in the text.
QString specialText(const A& a, Special which)
{
    switch (which) {
    case Special::status: return a.wyDeviceStatus.toString();
    case Special::sampleFreq: return realText(a.wyMaxSampleFreq);
    case Special::filter: return a.filter.toString();
    case Special::calibrations:
        return a.cameraFactoryCalibrations ? a.cameraFactoryCalibrations->toString() : QStringLiteral("null");
    case Special::ntpServer: return optText(a.ntpServer);
    case Special::thermostat: return a.thermostat ? a.thermostat->toString() : QStringLiteral("null");
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return {};
}

// Joins the call operators of several lambdas into one object, so std::visit picks the lambda by
// the type a Field holds. A new alternative in Field without a matching lambda does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the braced list of lambdas set the template arguments, since lambda types have no names to
// write out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

Args Args::fromJson(const Json& object)
{
    return record::read("Args", [&] {
        Args args;
        // The fallbacks 6 and 10 repeat the member initialisers in the header, so an empty object
        // reads as a default Args.
        args.minor = json::readWholeOr(object, "minor", 6);
        args.major = json::readWholeOr(object, "major", 10);
        return args;
    });
}

Json Args::toJson() const
{
    Json out = Json::object();
    out["minor"] = minor;
    out["major"] = major;
    return out;
}

QString Args::toString() const
{
    return TextForm(QStringLiteral("Args")).add("minor", minor).add("major", major).text();
}

Filter Filter::fromJson(const Json& object)
{
    return record::read("Filter", [&] {
        Filter filter;
        filter.type = json::readOr<QString>(object, "type", QStringLiteral("none"));
        // Unlike the type above, args has no fallback: {"type":"mean"} alone fails, and that
        // failure ends the read of the whole attribute set. An empty args object is enough and
        // gives 6 and 10.
        filter.args = Args::fromJson(json::expectObject(json::read<Json>(object, "args"), json::keyLabel("args")));
        return filter;
    });
}

Json Filter::toJson() const
{
    Json out = Json::object();
    out["type"] = str(type);
    out["args"] = args.toJson();
    return out;
}

QString Filter::toString() const
{
    // The nested record goes in as its own finished text, as in Filter(type: none, args:
    // Args(minor: 6, major: 10)).
    return TextForm(QStringLiteral("Filter")).add("type", type).add("args", args.toString()).text();
}

Thermostat Thermostat::fromJson(const Json& object)
{
    return record::read("Thermostat", [&] {
        Thermostat t;
        t.enabled = json::readOr<bool>(object, "enabled", false);
        // The temperatures have no default: a missing one stays absent and is left out again by
        // toJson, so reading and writing back does not invent a value.
        t.targetTemp = json::readOpt<double>(object, "targetTemp");
        t.hysteresis = json::readOpt<double>(object, "hysteresis");
        return t;
    });
}

Json Thermostat::toJson() const
{
    Json out = Json::object();
    out["enabled"] = enabled;
    // A default thermostat therefore writes the enabled key alone.
    if (targetTemp)
        out["targetTemp"] = *targetTemp;
    if (hysteresis)
        out["hysteresis"] = *hysteresis;
    return out;
}

QString Thermostat::toString() const
{
    return TextForm(QStringLiteral("Thermostat"))
        .add("enabled", enabled)
        .add("targetTemp", targetTemp)
        .add("hysteresis", hysteresis)
        .text();
}

WyDeviceStatus WyDeviceAttribute::parseDeviceStatus(const Json& value)
{
    // Must come before get_ref, which needs the value to hold a string. This check keeps a wrongly
    // typed status from ending the whole read.
    if (!value.is_string())
        return WyDeviceStatus::idle;
    return WyDeviceStatus::fromJson(qs(value.get_ref<const std::string&>()));
}

WyDeviceAttribute WyDeviceAttribute::fromJson(const Json& object)
{
    return record::read("WyDeviceAttribute", [&] {
        // Checked once before the loop, because every entry looks its value up by key.
        json::expectObject(object, "WyDeviceAttribute");
        WyDeviceAttribute a;
        for (const Entry& e : kFields) {
            // The fallback is the member's own current value, so the initialisers in the header
            // are the only defaults of the plain fields: without the captureNum key the 3 stays.
            std::visit(Overloaded{
                           [&](QString A::*m) { a.*m = json::readOr<QString>(object, e.key, a.*m); },
                           [&](bool A::*m) { a.*m = json::readOr<bool>(object, e.key, a.*m); },
                           [&](qint64 A::*m) { a.*m = json::readWholeOr(object, e.key, a.*m); },
                           [&](Special s) { readSpecial(a, s, object, e.key); },
                       },
                       e.field);
        }
        return a;
    });
}

Json WyDeviceAttribute::toJson() const
{
    Json out = Json::object();
    // Plain fields are written even at their defaults. A default set gives 38 of the 40 keys:
    // ntpServer and thermostat are absent, while the empty calibration list counts as present.
    for (const Entry& e : kFields) {
        std::visit(Overloaded{
                       [&](QString A::*m) { out[e.key] = str(this->*m); },
                       [&](bool A::*m) { out[e.key] = this->*m; },
                       [&](qint64 A::*m) { out[e.key] = this->*m; },
                       [&](Special s) { writeSpecial(*this, s, out, e.key); },
                   },
                   e.field);
    }
    return out;
}

QString WyDeviceAttribute::toString() const
{
    TextForm form(QStringLiteral("WyDeviceAttribute"));
    for (const Entry& e : kFields) {
        // Wraps the literal without copying it. The print name is used here, so the text shows
        // currentFwTitle where the JSON has current_fw_title.
        const QLatin1String name(e.name);
        std::visit(Overloaded{
                       [&](QString A::*m) { form.add(name, this->*m); },
                       [&](bool A::*m) { form.add(name, this->*m); },
                       [&](qint64 A::*m) { form.add(name, this->*m); },
                       [&](Special s) { form.add(name, specialText(*this, s)); },
                   },
                   e.field);
    }
    return form.text();
}

std::size_t qHash(const WyDeviceAttribute& attribute, std::size_t seed)
{
    // Equal sets write deeply equal JSON (-0.0 and 0.0 included, which print apart);
    // the calibration list adds its identity, so sets holding different lists of the
    // same content may still hash apart.
    WyDeviceAttribute withoutList = attribute;
    // Done on a copy, as the argument is const. Lists compare by identity, so their content is not
    // needed in the hash, and toJson is spared writing it out.
    withoutList.cameraFactoryCalibrations.reset();
    // An absent list gives a null pointer here; has_value goes into the hash as well, which keeps
    // absence apart from a list whose identity is null.
    const void* list = attribute.cameraFactoryCalibrations ? attribute.cameraFactoryCalibrations->identity() : nullptr;
    return qHashMulti(seed, json::deepHash(withoutList.toJson()), attribute.cameraFactoryCalibrations.has_value(),
                      reinterpret_cast<quintptr>(list));
}

}  // namespace client
