/*
 * Parses a zip held whole in memory. zipEntries finds the end record, follows its offset to the
 * central directory and walks that table, taking member bytes from where the local header puts
 * them. Header fields are read through le, whose bounds check turns a truncated file into an
 * exception, and deflated members go through inflateRaw.
 */
#include "zip_entries.h"

#include <QFile>

#include <zlib.h>

#include <stdexcept>

namespace native_test {
namespace {

quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    if (at < 0 || at + bytes > b.size())
        throw std::runtime_error("zip: read past the end");
    quint32 v = 0;
    // Starts at the highest byte because zip integers are little-endian: 50 4b 05 06 gives
    // 0x06054b50. The quint8 cast stops sign extension.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

QByteArray inflateRaw(const QByteArray& in, quint32 size)
{
    QByteArray out(static_cast<qsizetype>(size), '\0');
    z_stream z{};
    // Negative window bits select raw deflate, since zip members carry no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("zip: inflateInit2");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.total_out != size)
        throw std::runtime_error("zip: bad deflate data");
    return out;
}

}  // namespace

QMap<QString, QByteArray> zipEntries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("zip: cannot open " + path.toStdString());
    const QByteArray b = file.readAll();
    // The end record takes at least 22 bytes and a comment may follow it, hence the backward
    // search.
    qsizetype eocd = b.size() - 22;
    while (eocd >= 0 && le(b, eocd, 4) != 0x06054b50)
        --eocd;
    if (eocd < 0)
        throw std::runtime_error("zip: no end of central directory");
    const quint32 count = le(b, eocd + 10, 2);
    qsizetype at = le(b, eocd + 16, 4);
    QMap<QString, QByteArray> entries;
    for (quint32 i = 0; i < count; ++i) {
        if (le(b, at, 4) != 0x02014b50)
            throw std::runtime_error("zip: bad central directory");
        const quint32 method = le(b, at + 10, 2);
        const quint32 packed = le(b, at + 20, 4);
        const quint32 size = le(b, at + 24, 4);
        const quint32 nameLength = le(b, at + 28, 2);
        const quint32 extra = le(b, at + 30, 2);
        const quint32 comment = le(b, at + 32, 2);
        const qsizetype local = le(b, at + 42, 4);
        const QString name = QString::fromUtf8(b.mid(at + 46, nameLength));
        // The local header has its own name and extra lengths, which may differ from the central
        // ones.
        const qsizetype data = local + 30 + le(b, local + 26, 2) + le(b, local + 28, 2);
        const QByteArray raw = b.mid(data, packed);
        // mid() shortens silently, so a truncated member shows only in its size.
        if (raw.size() != static_cast<qsizetype>(packed))
            throw std::runtime_error("zip: member past the end");
        if (method == 0)
            entries.insert(name, raw);
        else if (method == 8)
            entries.insert(name, inflateRaw(raw, size));
        else
            throw std::runtime_error("zip: unknown method");
        at += 46 + nameLength + extra + comment;
    }
    return entries;
}

}  // namespace native_test
