#include "base/net/body_source.h"

#include <algorithm>
#include <cstring>

namespace client {

PiecesDevice::PiecesDevice(QList<QByteArray> pieces) : _pieces(std::move(pieces))
{
    _starts.reserve(_pieces.size());
    for (const QByteArray& piece : _pieces) {
        _starts.append(_size);
        _size += piece.size();
    }
    // Unbuffered: QIODevice would otherwise copy every read through a buffer of its own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PiecesDevice::readData(char* data, qint64 maxSize)
{
    qint64 at = pos();
    if (at >= _size)
        return 0;
    // The last piece starting at or before `at` (empty pieces share a start).
    qsizetype index = std::upper_bound(_starts.cbegin(), _starts.cend(), at) - _starts.cbegin() - 1;
    qint64 copied = 0;
    while (copied < maxSize && index < _pieces.size()) {
        const QByteArray& piece = _pieces[index];
        const qint64 offset = at - _starts[index];
        const qint64 n = std::min<qint64>(maxSize - copied, piece.size() - offset);
        if (n > 0) {
            std::memcpy(data + copied, piece.constData() + offset, static_cast<std::size_t>(n));
            copied += n;
            at += n;
        }
        ++index;
    }
    return copied;
}

BodySource piecesSource(QList<QByteArray> pieces)
{
    return [pieces = std::move(pieces)]() -> std::unique_ptr<QIODevice> { return std::make_unique<PiecesDevice>(pieces); };
}

}  // namespace client
