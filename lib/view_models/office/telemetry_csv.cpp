/*
 * Turns telemetry series into CSV text and saves that text under a free file name.
 * telemetryCsvRows merges the series into time order and gives each row its local time,
 * buildTelemetryCsv writes the rows, and saveTelemetryCsv takes the finished text and creates the
 * file. The append helpers write into one growing string, and the public escapeCsvText,
 * csvTimestamp and csvNumber share their rules, so a single field comes out as it does within a
 * whole export.
 */
#include "view_models/office/telemetry_csv.h"

#include "base/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace client {

namespace {

bool needsQuotes(const QString& text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('\r'));
}

// Spreadsheets may evaluate a cell that begins with one of these characters. Only the text fields
// are tested, so a negative value written by appendNumber stays a number.
bool startsLikeAFormula(const QString& text)
{
    return !text.isEmpty() && QStringLiteral("=+-@").contains(text.front());
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Rows are appended in place: a 100k-row export spent most of its time making and
// freeing the small strings of each field.
void appendEscaped(QString& out, const QString& text)
{
    if (!startsLikeAFormula(text) && !needsQuotes(text)) {
        out += text;
        return;
    }
    out += escapeCsvText(text);
}

// Fills from the right and returns the place after the field: 7 at width 3 gives "007". The value
// must not be negative, and digits beyond the width are lost.
char16_t* putDigits(char16_t* at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    return at + width;
}

void appendTimestamp(QString& out, const QDateTime& ts)
{
    const QDate d = ts.date();
    const QTime t = ts.time();
    const int offset = ts.offsetFromUtc();
    const int magnitude = std::abs(offset) / 60;
    // Only a four-digit year fits the fixed field; any other is written as it is, without padding.
    if (d.year() >= 1000 && d.year() <= 9999) {
        char16_t buffer[4];
        putDigits(buffer, d.year(), 4);
        out.append(QStringView(buffer, 4));
    } else {
        out += QString::number(d.year());
    }
    // Holds exactly the 25 characters from the first "-" to the end of the offset, so a longer
    // format needs a larger buffer.
    char16_t buffer[25];
    char16_t* at = buffer;
    *at++ = u'-';
    at = putDigits(at, d.month(), 2);
    *at++ = u'-';
    at = putDigits(at, d.day(), 2);
    *at++ = u'T';
    at = putDigits(at, t.hour(), 2);
    *at++ = u':';
    at = putDigits(at, t.minute(), 2);
    *at++ = u':';
    at = putDigits(at, t.second(), 2);
    *at++ = u'.';
    // The sign is written apart from the magnitude, which is in whole minutes: an offset of −12600
    // seconds is 210 minutes and gives "-03:30".
    at = putDigits(at, t.msec(), 3);
    *at++ = offset < 0 ? u'-' : u'+';
    at = putDigits(at, magnitude / 60, 2);
    *at++ = u':';
    at = putDigits(at, magnitude % 60, 2);
    out.append(QStringView(buffer, at - buffer));
}

void appendNumber(QString& out, double value)
{
    if (std::isnan(value)) {
        out += QLatin1String("NaN");
        return;
    }
    // NaN and infinity must leave before the digit work, as their text has no "e" to split at.
    if (std::isinf(value)) {
        out += value < 0 ? QLatin1String("-Infinity") : QLatin1String("Infinity");
        return;
    }
    // Minus zero is not below 0, so the sign test further down would lose its "-".
    if (value == 0) {
        out += std::signbit(value) ? QLatin1String("-0.0") : QLatin1String("0.0");
        return;
    }
    // The shortest round-trip digits with their exponent, laid out as decimals for
    // 1e-6 ≤ |v| < 1e21 and in exponent form otherwise.
    const double magnitude = std::abs(value);
    char scientific[32];
    const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                            std::chars_format::scientific);
    // 1234.5 arrives as "1.2345e+03" and is split into the digits 12345, a count of 5 and the
    // exponent 3. from_chars takes no "+", so that sign is stepped over.
    const char* e = std::find(scientific, end, 'e');
    char digits[24];
    int count = 0;
    for (const char* c = scientific; c != e; ++c) {
        if (*c != '.')
            digits[count++] = *c;
    }
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    char text[64];
    int n = 0;
    const auto put = [&](char c) { text[n++] = c; };
    const auto putDigitRange = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            put(digits[i]);
    };
    if (value < 0)
        put('-');
    // 2.5e21 gives "2.5e+21" and 1e-7 gives "1e-7": the exponent is written anew, without the
    // padding zero of to_chars.
    if (magnitude < 1e-6 || magnitude >= 1e21) {
        put(digits[0]);
        if (count > 1) {
            put('.');
            putDigitRange(1, count);
        }
        put('e');
        put(exponent < 0 ? '-' : '+');
        const auto [last, ignored] = std::to_chars(text + n, text + sizeof text, std::abs(exponent));
        n = static_cast<int>(last - text);
    } else if (exponent < 0) {
        // 0.00015 has the digits 15 and the exponent −4, so three zeros follow the point.
        put('0');
        put('.');
        for (int i = 0; i < -exponent - 1; ++i)
            put('0');
        putDigitRange(0, count);
    } else if (exponent + 1 >= count) {
        // 1500 has the digits 15 and the exponent 3: two zeros fill it up, and ".0" marks it as a
        // decimal.
        putDigitRange(0, count);
        for (int i = count; i < exponent + 1; ++i)
            put('0');
        put('.');
        put('0');
    } else {
        // For 1234.5 the first four digits go before the point and the 5 after it.
        putDigitRange(0, exponent + 1);
        put('.');
        putDigitRange(exponent + 1, count);
    }
    out += QLatin1String(text, n);
}

// A zone's offset holds from one transition to the next, so sorted rows look it up
// once per stretch rather than once each.
class LocalOffsets {
public:
    explicit LocalOffsets(QTimeZone zone) : _zone(std::move(zone)) {}

    int at(qint64 ms)
    {
        // The stretch includes _from but not _until; both start at 0, so the first call always
        // looks the offset up.
        if (ms >= _from && ms < _until)
            return _offset;
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        _offset = _zone.offsetFromUtc(utc);
        _from = ms;
        _until = ms + 1;
        if (_zone.hasTransitions()) {
            // previousTransition finds only transitions before the given time, so one millisecond
            // is added to include a transition at `ms` itself. A missing neighbour leaves that
            // side of the stretch open.
            const QTimeZone::OffsetData before = _zone.previousTransition(utc.addMSecs(1));
            const QTimeZone::OffsetData next = _zone.nextTransition(utc);
            _from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            _until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        }
        return _offset;
    }

private:
    QTimeZone _zone;
    qint64 _from = 0;
    qint64 _until = 0;
    int _offset = 0;
};

}  // namespace

QString escapeCsvText(const QString& text)
{
    QString out = text;
    // The apostrophe goes in before quoting so that it ends up inside the quotes: =A,"B" becomes
    // "'=A,""B""".
    if (startsLikeAFormula(out))
        out.prepend(QLatin1Char('\''));
    if (!needsQuotes(out))
        return out;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvTimestamp(const QDateTime& ts)
{
    QString out;
    appendTimestamp(out, ts);
    return out;
}

QString csvNumber(double value)
{
    QString out;
    appendNumber(out, value);
    return out;
}

QString buildTelemetryCsv(const CsvBuildRequest& request)
{
    QString out = QString::fromLatin1(kTelemetryCsvHeader) + QLatin1Char('\n');
    // 64 characters a row is only an estimate to spare regrowth; longer rows still fit.
    out.reserve(out.size() + request.rows.size() * 64);
    for (const TelemetryCsvRow& row : request.rows) {
        appendEscaped(out, row.pointKey);
        out += QLatin1Char(',');
        appendEscaped(out, row.metric);
        out += QLatin1Char(',');
        appendTimestamp(out, row.ts);
        out += QLatin1Char(',');
        appendNumber(out, row.value);
        out += QLatin1Char('\n');
    }
    return out;
}

QString sanitizeCsvNamePart(const QString& text)
{
    QString out = text.trimmed();
    if (out.isEmpty())
        return QStringLiteral("data");
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : out) {
        // Replaced one for one, so "a/b:c" becomes "a_b_c"; control characters such as tabs and
        // line breaks go the same way.
        if (reserved.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return out;
}

QString telemetryCsvFileName(const QString& projectName, const QString& metric, const QDate& date, int suffix)
{
    QString name = sanitizeCsvNamePart(projectName) + QLatin1Char('_') + sanitizeCsvNamePart(metric) +
                   QLatin1Char('_') + QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) +
                   QLatin1Char('-') + twoDigits(date.day());
    // The first try carries no number, so the second file of a day ends in "_2".
    if (suffix >= 2)
        name += QLatin1Char('_') + QString::number(suffix);
    return name + QStringLiteral(".csv");
}

QList<TelemetryCsvRow> telemetryCsvRows(const SeriesData& series, const QString& metric)
{
    QList<TelemetryPoint> all;
    for (const auto& [id, samples] : series)
        all += samples;
    // Samples equal in both time and key keep the order they had in the series.
    std::stable_sort(all.begin(), all.end(), [](const TelemetryPoint& a, const TelemetryPoint& b) {
        if (a.ts != b.ts)
            return a.ts < b.ts;
        return a.pointKey < b.pointKey;
    });
    QList<TelemetryCsvRow> rows;
    rows.reserve(all.size());
    // Local time through Qt's zone data, read once: converting by the C library's
    // local time re-reads the zone file for every row when TZ is not set.
    LocalOffsets local(QTimeZone::systemTimeZone());
    for (const TelemetryPoint& p : all)
        rows.append({p.pointKey, metric, QDateTime::fromMSecsSinceEpoch(p.ts, Qt::OffsetFromUTC, local.at(p.ts)),
                     p.value});
    return rows;
}

CsvSaveResult saveTelemetryCsv(const CsvSaveRequest& request)
{
    const auto failed = [](const QString& error) {
        return CsvSaveResult{false, QStringLiteral("保存失败: ") + error, {}};
    };
    const auto segment = safePathSegment(request.folder);
    if (!segment)
        return failed(QStringLiteral("invalid folder name"));
    const auto folder = resolveInside(request.documentsRoot, *segment);
    if (!folder)
        return failed(QStringLiteral("the folder is outside the documents folder"));
    if (!QDir().mkpath(*folder))
        return failed(QStringLiteral("cannot create folder ") + *folder);
    const QByteArray bytes = request.csvText.toUtf8();
    // Each taken name moves on to the next suffix, and after 99,999 tries the save fails.
    for (int suffix = 1; suffix < 100000; ++suffix) {
        const QString name = telemetryCsvFileName(request.projectName, request.metric, request.date.date(), suffix);
        const auto path = resolveInside(*folder, name);
        // The finished path is checked against the documents root as well as the folder, before
        // anything is opened.
        if (!path || !isStrictlyInside(request.documentsRoot, *path))
            return failed(QStringLiteral("invalid file name ") + name);
        if (QFileInfo::exists(*path))
            continue;
        QFile file(*path);
        // NewOnly: a name taken between the check and the open is skipped, never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An open that failed although the file now exists means the name was just taken; any
            // other failure ends the save.
            if (QFileInfo::exists(*path))
                continue;
            return failed(file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // The text is fetched before close() and remove(), which can reset it; removing the
            // file leaves no half-written export behind.
            const QString error = file.errorString();
            file.close();
            file.remove();
            return failed(error);
        }
        file.close();
        return {true, QStringLiteral("保存成功"), *path};
    }
    return failed(QStringLiteral("no free file name"));
}

}  // namespace client
