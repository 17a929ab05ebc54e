/*
 * Turns outside names into path parts and checks where a path ends up. An id is encoded byte by
 * byte and can be read back, while a display name is only cleaned, so two of them may give the
 * same file name. Containment is decided on canonical forms of both paths, so a symbolic link or a
 * ".." is followed before the comparison.
 */
#include "base/safe_path.h"

#include <QDir>
#include <QFileInfo>

namespace client {
namespace {

bool keptInSegment(char c)
{
    // "%" is not kept, so it becomes "%25" and an encoded byte cannot be confused with a literal
    // one.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
        || c == '_' || c == '-';
}

// Canonical form of a path that may not exist yet: the deepest existing ancestor is
// resolved through the file system, the rest is cleaned lexically.
QString canonical(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QString existing = absolute;
    QString rest;
    // With only /data existing, /data/a/b moves "b" and then "a" into rest, leaving /data to
    // resolve and "a/b" to append.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            rest = existing.mid(1) + (rest.isEmpty() ? QString() : QStringLiteral("/") + rest);
            existing = QStringLiteral("/");
            break;
        }
        rest = existing.mid(slash + 1) + (rest.isEmpty() ? QString() : QStringLiteral("/") + rest);
        existing = existing.left(slash);
    }
    // canonicalFilePath is empty for a path that does not exist, hence the fallback below.
    QString base = QFileInfo(existing).canonicalFilePath();
    if (base.isEmpty())
        base = existing;
    return rest.isEmpty() ? base : QDir::cleanPath(base + QLatin1Char('/') + rest);
}

// At most kMaxFileNameBytes of UTF-8, cut from the end of the stem so a short
// extension stays; never inside a surrogate pair.
QString capped(const QString& name)
{
    if (name.toUtf8().size() <= kMaxFileNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    // For 300 ASCII letters and ".csv" room is 196, so the stem keeps 196 letters.
    const qsizetype room = kMaxFileNameBytes - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + extension;
}

}  // namespace

std::optional<QString> safePathSegment(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || id.startsWith(QLatin1Char('/'))
        || QDir::isAbsolutePath(id))
        return std::nullopt;
    const QByteArray utf8 = id.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (keptInSegment(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString safeFileName(const QString& displayName)
{
    QString out;
    out.reserve(displayName.size());
    for (const QChar c : displayName) {
        // Surrogate halves pass unexamined, since one half alone cannot be classed as a letter.
        const bool kept = c.isLetterOrNumber() || c.isMark() || c == QLatin1Char(' ') || c == QLatin1Char('.')
            || c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSurrogate();
        out += kept ? c : QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('_');
    if (out.trimmed().isEmpty())
        return QStringLiteral("_");
    return capped(out);
}

bool isStrictlyInside(const QString& root, const QString& path)
{
    const QString r = canonical(root);
    const QString p = canonical(path);
    if (r.isEmpty() || p.isEmpty())
        return false;
    // The closing slash keeps /data/ab from counting as inside /data/a; a root of "/" already has
    // it.
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return p.startsWith(prefix) && p.size() > prefix.size();
}

std::optional<QString> resolveInside(const QString& root, const QString& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!isStrictlyInside(root, joined))
        return std::nullopt;
    // The cleaned path is returned, not the canonical one, so symbolic links in root stay as the
    // caller wrote them.
    return joined;
}

}  // namespace client
