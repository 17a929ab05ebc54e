/*
 * Holds the rules for ranges, selections, file names, addresses and percentages, without any
 * widget. A day range is built from two dates and read back into dates through the same local time
 * zone. The selection keeps the fixed target list beside the chosen ids, and compares their sizes
 * to tell all from some.
 */
#include "ui/device_home/transfer/transfer_values.h"

#include "base/app_paths.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/safe_path.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QTime>

#include <stdexcept>

namespace client {

DayRange DayRange::ofDays(QDate first, QDate last)
{
    // The ends may come in either order; equal days give a range of one whole day.
    if (last < first)
        std::swap(first, last);
    return {QDateTime(first, QTime(0, 0)).toMSecsSinceEpoch(),
            QDateTime(last, QTime(23, 59, 59, 999)).toMSecsSinceEpoch()};
}

QDate DayRange::firstDay() const
{
    return QDateTime::fromMSecsSinceEpoch(startMs).date();
}

QDate DayRange::lastDay() const
{
    return QDateTime::fromMSecsSinceEpoch(endMs).date();
}

QString dayRangeText(const DayRange& range)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return l10n::AppL10n::of().transferRangeText(range.firstDay().toString(format), range.lastDay().toString(format));
}

TargetSelection::TargetSelection(QStringList targetIds) : _targetIds(std::move(targetIds)), _selected(_targetIds) {}

TargetSelection::AllState TargetSelection::allState() const
{
    // Tested before the sizes, so an empty target list counts as none and not as all.
    if (_selected.isEmpty())
        return AllState::none;
    return _selected.size() == _targetIds.size() ? AllState::all : AllState::some;
}

void TargetSelection::toggleAll()
{
    // A partial selection becomes a full one: with 2 of 5 chosen the first call selects all 5, the
    // next clears them.
    _selected = _selected.size() == _targetIds.size() ? QStringList() : _targetIds;
}

void TargetSelection::setSelected(const QString& id, bool selected)
{
    // An id is added only once, as a duplicate would upset the size comparison behind the all
    // state.
    if (selected && !_selected.contains(id))
        _selected.append(id);
    else if (!selected)
        _selected.removeAll(id);
}

QString nextExportPath(const QString& documents, const QString& deviceId, const QString& extension)
{
    const std::optional<QString> segment = safePathSegment(deviceId);
    if (!segment)
        throw PathError("Not a usable instrument id for a file name: \"" + deviceId.toStdString() + "\"");
    const QString stem = documents + QLatin1Char('/') + *segment;
    QString candidate = stem + QLatin1Char('.') + extension;
    // Counting starts at 2 because the plain name stands for the first file. With X.csv and
    // X_2.csv present, the result is X_3.csv.
    for (qint64 n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
    return candidate;
}

QUrl syncBaseUrl(const QString& address, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // A literal address keeps its form; a name must be a plain host name.
    const QHostAddress literal(address);
    // Text that is no IP literal gives a null address and is tried as a host name; strict mode
    // rejects invalid characters instead of correcting them.
    url.setHost(literal.isNull() ? address : literal.toString(), QUrl::StrictMode);
    url.setPort(port);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw std::invalid_argument("Not an instrument address: \"" + address.toStdString() + "\"");
    return url;
}

double exportPercent(qint64 done, qint64 total)
{
    // The guard avoids a division by zero; 3 of 8 gives 37.5.
    return total > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 0.0;
}

QString percentText(double percent)
{
    return QString::number(percent, 'f', 2) + QLatin1Char('%');
}

}  // namespace client
