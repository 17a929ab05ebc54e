#include "view_models/office/telemetry_csv.h"

#include "base/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace client {

namespace {

bool needsQuotes(const QString& text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('\r'));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString escapeCsvText(const QString& text)
{
    QString out = text;
    if (!out.isEmpty() && QStringLiteral("=+-@").contains(out.front()))
        out.prepend(QLatin1Char('\''));
    if (!needsQuotes(out))
        return out;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvTimestamp(const QDateTime& ts)
{
    const QDate d = ts.date();
    const QTime t = ts.time();
    const int offset = ts.offsetFromUtc();
    const int magnitude = std::abs(offset) / 60;
    return QString::number(d.year()) + QLatin1Char('-') + twoDigits(d.month()) + QLatin1Char('-') +
           twoDigits(d.day()) + QLatin1Char('T') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) +
           QLatin1Char(':') + twoDigits(t.second()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) + (offset < 0 ? u'-' : u'+') +
           twoDigits(magnitude / 60) + QLatin1Char(':') + twoDigits(magnitude % 60);
}

QString csvNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest round-trip digits with their exponent, laid out as decimals for
    // 1e-6 ≤ |v| < 1e21 and in exponent form otherwise.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific);
    const std::string text(buffer, end);
    const auto e = text.find('e');
    std::string digits = text.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(text.substr(e + 1));
    std::string out = value < 0 ? "-" : "";
    const double magnitude = std::abs(value);
    if (magnitude < 1e-6 || magnitude >= 1e21) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "e" + std::string(exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<size_t>(exponent + 1) >= digits.size()) {
        out += digits + std::string(static_cast<size_t>(exponent + 1) - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<size_t>(exponent + 1));
    }
    return QString::fromStdString(out);
}

QString buildTelemetryCsv(const CsvBuildRequest& request)
{
    QString out = QString::fromLatin1(kTelemetryCsvHeader) + QLatin1Char('\n');
    out.reserve(out.size() + request.rows.size() * 64);
    for (const TelemetryCsvRow& row : request.rows) {
        out += escapeCsvText(row.pointKey);
        out += QLatin1Char(',');
        out += escapeCsvText(row.metric);
        out += QLatin1Char(',');
        out += csvTimestamp(row.ts);
        out += QLatin1Char(',');
        out += csvNumber(row.value);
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
    if (suffix >= 2)
        name += QLatin1Char('_') + QString::number(suffix);
    return name + QStringLiteral(".csv");
}

QList<TelemetryCsvRow> telemetryCsvRows(const SeriesData& series, const QString& metric)
{
    QList<TelemetryPoint> all;
    for (const auto& [id, samples] : series)
        all += samples;
    std::stable_sort(all.begin(), all.end(), [](const TelemetryPoint& a, const TelemetryPoint& b) {
        if (a.ts != b.ts)
            return a.ts < b.ts;
        return a.pointKey < b.pointKey;
    });
    QList<TelemetryCsvRow> rows;
    rows.reserve(all.size());
    // Local time through Qt's zone data, read once: converting by the C library's
    // local time re-reads the zone file for every row when TZ is not set.
    const QTimeZone local = QTimeZone::systemTimeZone();
    for (const TelemetryPoint& p : all)
        rows.append({p.pointKey, metric, QDateTime::fromMSecsSinceEpoch(p.ts, local), p.value});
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
    for (int suffix = 1; suffix < 100000; ++suffix) {
        const QString name = telemetryCsvFileName(request.projectName, request.metric, request.date.date(), suffix);
        const auto path = resolveInside(*folder, name);
        if (!path || !isStrictlyInside(request.documentsRoot, *path))
            return failed(QStringLiteral("invalid file name ") + name);
        if (QFileInfo::exists(*path))
            continue;
        QFile file(*path);
        // NewOnly: a name taken between the check and the open is skipped, never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(*path))
                continue;
            return failed(file.errorString());
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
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
