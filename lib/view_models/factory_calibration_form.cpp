/*
 * Converts the two calibration numbers between their stored form and field text: the readers trim,
 * parse and range-check, giving none on failure, while calibrationDistanceText relies on
 * formatNumber to shorten its fixed three decimals.
 */
#include "view_models/factory_calibration_form.h"

#include <cmath>

namespace client {

QString formatNumber(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    const QString whole = text.left(point);
    QString fraction = text.mid(point + 1);
    bool isNumber = false;
    // An all-zero fraction goes together with its point: "20.000" reads as 0 here and gives "20",
    // while "1.500" reads as 500 and only loses its zeros below.
    const qlonglong value = fraction.toLongLong(&isNumber);
    if (isNumber && value == 0)
        return whole;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return whole + QLatin1Char('.') + fraction;
}

QString calibrationDistanceText(double metres)
{
    return formatNumber(QString::number(metres, 'f', 3));
}

QString focalLengthText(qint64 millimetres)
{
    return QString::number(millimetres);
}

std::optional<double> readCalibrationDistance(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < kCalibrationDistanceMin || value > kCalibrationDistanceMax)
        return std::nullopt;
    return value;
}

std::optional<qint64> readFocalLength(const QString& text)
{
    bool ok = false;
    // Whole numbers in base 10 only, so "50.0" gives none.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < kFocalLengthMin || value > kFocalLengthMax)
        return std::nullopt;
    return value;
}

}  // namespace client
