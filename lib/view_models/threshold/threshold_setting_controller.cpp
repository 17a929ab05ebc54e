/*
 * Holds one editable text per metric and level, checks the texts and tells which differ from the
 * values last loaded. The constructor fixes _keys; _texts and _initialValues run parallel to it by
 * index. applyAttributeEntries() fills the texts and takes a snapshot of them as typed values, and
 * changedAttributes() converts the current texts the same way to compare. It does not call
 * validate(), so a caller that wants only valid values sent must ask that first.
 */
#include "view_models/threshold/threshold_setting_controller.h"

#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/common/api_utils.h"

#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace client {

namespace {

// The whole text as a number of the kind from_chars reads; none for anything else.
template <typename T>
std::optional<T> readWhole(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading '+'; a sign of its own is still allowed after it.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    T value{};
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Reading must reach the end: "12mm" gives 12 but stops at the first m, so it is none. A
    // number out of range is reported through error.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseInteger(const std::string& text)
{
    return readWhole<long long>(text);
}

std::optional<double> parseDecimal(const std::string& text)
{
    const auto value = readWhole<double>(text);
    // from_chars also reads "inf" and "nan" as doubles; neither can serve as a threshold.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

bool sameValue(const ThresholdValue& a, const ThresholdValue& b)
{
    // A number never equals a text, so clearing a field that held 5 counts as a change.
    if (a.index() != b.index())
        return false;
    if (const auto* number = std::get_if<double>(&a))
        return *number == std::get<double>(b);
    return std::get<QString>(a) == std::get<QString>(b);
}

Json valueJson(const ThresholdValue& value)
{
    if (const auto* number = std::get_if<double>(&value))
        return Json(*number);
    return Json(str(std::get<QString>(value)));
}

}  // namespace

std::optional<double> parseThresholdNumber(const QString& text)
{
    const std::string trimmed = text.trimmed().toStdString();
    if (trimmed.empty())
        return std::nullopt;
    // Digits too many for a long long fail here and are read as a double below.
    if (const auto integer = parseInteger(trimmed))
        return double(*integer);
    return parseDecimal(trimmed);
}

ThresholdValue thresholdValueFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Both "5" and " 5.0 " become the number 5. Text that is no number is kept trimmed, so it
    // still shows up as a change.
    if (const auto number = parseDecimal(trimmed.toStdString()))
        return *number;
    return trimmed;
}

QString thresholdTextFromValue(const cloud::KvValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return numToStringWithoutTrailingZeros(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return std::isfinite(*real) ? numToStringWithoutTrailingZeros(*real) : QString();
    // A number stored as text is parsed first, so it gets the same formatting as one stored as a
    // number.
    if (const auto* text = std::get_if<QString>(&value)) {
        const std::string trimmed = text->trimmed().toStdString();
        if (const auto integer = parseInteger(trimmed))
            return numToStringWithoutTrailingZeros(*integer);
        if (const auto real = parseDecimal(trimmed))
            return numToStringWithoutTrailingZeros(*real);
    }
    // Text that is no number, or a value of another kind, leaves the field blank.
    return QString();
}

ThresholdSettingController::ThresholdSettingController(QList<ThresholdMetric> metrics, QObject* parent)
    : QObject(parent), _metrics(std::move(metrics))
{
    for (const ThresholdMetric& metric : _metrics) {
        for (const Level level : {Level::alert, Level::alarm, Level::action}) {
            const QString key = keyOf(metric.code, level);
            // Metrics that share a code share their three keys, and so their texts.
            if (!_keys.contains(key))
                _keys.append(key);
        }
    }
    for (qsizetype i = 0; i < _keys.size(); ++i)
        _texts.append(QString());
    // Gives blank initial values, so changedAttributes() has something to compare with before the
    // first load.
    _takeSnapshot();
}

QString ThresholdSettingController::keyOf(const QString& code, Level level)
{
    switch (level) {
    case Level::alert: return code + QStringLiteral("AlertThreshold");
    case Level::alarm: return code + QStringLiteral("AlarmThreshold");
    case Level::action: return code + QStringLiteral("ActionThreshold");
    }
    return code;
}

qsizetype ThresholdSettingController::_indexOf(const QString& key) const
{
    // dispose() empties the texts but leaves the keys. Answering -1 then keeps text() and
    // setText() from indexing an empty list.
    return _texts.isEmpty() ? -1 : _keys.indexOf(key);
}

QString ThresholdSettingController::text(const QString& key) const
{
    const qsizetype at = _indexOf(key);
    return at < 0 ? QString() : _texts[at];
}

void ThresholdSettingController::setText(const QString& key, const QString& text)
{
    const qsizetype at = _indexOf(key);
    // Unlike a load, this emits no textChanged, so a field that writes its own edit here gets no
    // echo.
    if (at >= 0)
        _texts[at] = text;
}

void ThresholdSettingController::applyAttributeEntries(const cloud::AttributeKvEntries& entries)
{
    std::map<QString, cloud::KvValue> byKey;
    for (const auto& entry : entries) {
        // Null entries are skipped, and the last entry of a repeated key wins.
        if (entry)
            byKey.insert_or_assign(entry->getKey(), entry->getValue());
    }
    for (qsizetype i = 0; i < _texts.size(); ++i) {
        const auto found = byKey.find(_keys[i]);
        // A key the entries lack is blanked, so a load also replaces anything typed but not yet
        // stored.
        _texts[i] = found == byKey.end() ? QString() : thresholdTextFromValue(found->second);
        Q_EMIT textChanged(_keys[i], _texts[i]);
    }
    // Comes after the loop because it reads the texts; a slot of textChanged that asks for changes
    // meanwhile is still answered against the previous values.
    _takeSnapshot();
}

void ThresholdSettingController::_takeSnapshot()
{
    _initialValues.clear();
    // Typed values rather than texts are kept, so a different spelling of the same number is no
    // change.
    for (const QString& text : _texts)
        _initialValues.append(thresholdValueFromText(text));
}

Json ThresholdSettingController::changedAttributes() const
{
    Json changed = Json::object();
    for (qsizetype i = 0; i < _texts.size(); ++i) {
        const ThresholdValue value = thresholdValueFromText(_texts[i]);
        // With 5 and 8 loaded, changing the first to "5.0" and clearing the second returns just
        // the second key, with an empty string as its value.
        if (!sameValue(value, _initialValues[i]))
            changed[str(_keys[i])] = valueJson(value);
    }
    return changed;
}

QList<ThresholdSettingController::Row> ThresholdSettingController::rowsForMetrics(
    const QList<ThresholdMetric>& metrics) const
{
    QList<Row> rows;
    for (const ThresholdMetric& metric : metrics) {
        const QString alert = keyOf(metric.code, Level::alert);
        // The constructor adds a code's three keys together, so finding the alert key is enough.
        // After dispose() none is found and no row results.
        if (_indexOf(alert) < 0)
            continue;
        rows.append({metric.code, metric.label, alert, keyOf(metric.code, Level::alarm),
                     keyOf(metric.code, Level::action)});
    }
    return rows;
}

ThresholdValidationResult ThresholdSettingController::validate(const QList<ThresholdMetric>& metrics,
                                                               const l10n::AppL10n& t) const
{
    for (const Row& row : rowsForMetrics(metrics)) {
        std::optional<double> numbers[3];
        const QString* keys[3] = {&row.alertKey, &row.alarmKey, &row.actionKey};
        for (int i = 0; i < 3; ++i) {
            const QString entry = text(*keys[i]).trimmed();
            // A blank level is allowed: its number stays unset and takes part in no comparison
            // below.
            if (entry.isEmpty())
                continue;
            numbers[i] = parseThresholdNumber(entry);
            if (!numbers[i])
                return {false, t.thresholdMustBeNumber(row.label)};
        }
        // The pair of alert and action matters when alarm is blank: alert 5 with action 3 is
        // caught by it alone.
        constexpr std::pair<int, int> kPairs[] = {{0, 1}, {0, 2}, {1, 2}};
        for (const auto& [low, high] : kPairs) {
            // The order is strict, so alert 5 with alarm 5 fails as well.
            if (numbers[low] && numbers[high] && !(*numbers[low] < *numbers[high]))
                return {false, t.thresholdOrder(row.label)};
        }
    }
    return {};
}

void ThresholdSettingController::dispose()
{
    _texts.clear();
    _initialValues.clear();
}

}  // namespace client
