#pragma once

// Where an instrument is: the addresses users type, and the URLs of its resources.
// Every instrument URL (HTTP and WebSocket) is put together by QUrl from its parts,
// never by pasting a host or port into URL text, so an address from a user, a saved
// row or the network cannot add a path, user, query or fragment.

#include <QString>
#include <QUrl>

#include <optional>

namespace client {

// An address as the manual add form takes it.
struct InstrumentAddress {
    QString host;                 // an IPv4 address in dotted decimal, or a host name
    std::optional<quint16> port;  // when the text named one

    bool operator==(const InstrumentAddress&) const = default;
};

enum class AddressProblem { host, port };

// Reads "<host>" or "<host>:<port>" (already trimmed): the host an IPv4 address
// (four decimal parts of 0 to 255) or a host name (labels of letters, digits and
// inner hyphens, 1 to 63 characters each, 253 in all, not all numeric), the port a
// decimal number from 1 to 65535. Anything else, blanks included, gives the problem.
struct ParsedAddress {
    std::optional<InstrumentAddress> address;
    std::optional<AddressProblem> problem;
};
[[nodiscard]] ParsedAddress parseInstrumentAddress(const QString& text);

// `scheme`://`host`:`port``path`; an invalid URL when the host is not one.
[[nodiscard]] QUrl instrumentUrl(const QString& scheme, const QString& host, qint64 port,
                                 const QString& path = QString());

}  // namespace client
