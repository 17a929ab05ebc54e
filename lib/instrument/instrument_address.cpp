/*
 * Checks typed instrument addresses and builds URLs from parts. parseInstrumentAddress() cuts off
 * a port, then tries the host as IPv4 and as a host name; instrumentUrl() does not use those
 * checks and leaves a bad host to QUrl.
 */
#include "instrument/instrument_address.h"

#include <QStringList>

namespace client {
namespace {

constexpr int kMaxHostName = 253;
constexpr int kMaxLabel = 63;

// ASCII digits only, so the toInt() calls that rely on it never meet a sign, a blank or another
// script's digits.
bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    // toInt() gives 0 on overflow, so without the length check a part such as 99999999999 would
    // pass. Leading zeros are accepted, as in 010.0.0.1.
    for (const QString& part : parts) {
        if (!isDigits(part) || part.size() > 3 || part.toInt() > 255)
            return false;
    }
    return true;
}

bool isLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > kMaxLabel || label.startsWith(QLatin1Char('-')) ||
        label.endsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : label) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        if (!ok)
            return false;
    }
    return true;
}

bool isHostName(const QString& text)
{
    if (text.isEmpty() || text.size() > kMaxHostName)
        return false;
    // A leading, trailing or doubled dot leaves an empty label, which isLabel() refuses.
    const QStringList labels = text.split(QLatin1Char('.'));
    bool allNumeric = true;
    for (const QString& label : labels) {
        if (!isLabel(label))
            return false;
        allNumeric = allNumeric && isDigits(label);
    }
    // Numbers only are an IPv4 address or nothing ("999.1.1.1", "10.1").
    return !allNumeric;
}

}  // namespace

ParsedAddress parseInstrumentAddress(const QString& text)
{
    QString host = text;
    std::optional<quint16> port;
    // The last colon splits: a:b:80 leaves the host a:b, which then fails as a host.
    if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = text.left(colon);
        const QString digits = text.mid(colon + 1);
        const int number = isDigits(digits) && digits.size() <= 5 ? digits.toInt() : 0;
        if (number < 1 || number > 65535)
            return {std::nullopt, isIpv4(host) || isHostName(host) ? AddressProblem::port : AddressProblem::host};
        port = static_cast<quint16>(number);
    }
    if (!isIpv4(host) && !isHostName(host))
        return {std::nullopt, AddressProblem::host};
    return {InstrumentAddress{host, port}, std::nullopt};
}

QUrl instrumentUrl(const QString& scheme, const QString& host, qint64 port, const QString& path)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    // -1 is QUrl's value for no port, so 70000 gives a URL without one.
    url.setPort(port >= 0 && port <= 65535 ? static_cast<int>(port) : -1);
    if (!path.isEmpty())
        url.setPath(path, QUrl::StrictMode);
    return url;
}

}  // namespace client
