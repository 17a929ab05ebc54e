#pragma once

// Turning names from outside (instrument ids, entity ids, display names, server file
// names) into paths that cannot leave their root.

#include <QString>

#include <optional>

namespace client {

// One path segment from an id: [A-Za-z0-9._-] kept as is, every other byte of the
// UTF-8 form percent-encoded ("%2F"), so distinct ids give distinct segments.
// "", ".", ".." and absolute paths are refused.
[[nodiscard]] std::optional<QString> safePathSegment(const QString& id);

// The longest file name safeFileName gives, in UTF-8 bytes: under the file systems'
// 255 with room for the temporary file's suffix.
inline constexpr qsizetype kMaxFileNameBytes = 200;

// A file name from a display name: letters and digits of every script, spaces and
// "._-" kept; separators, control and reserved characters become "_"; no leading dot;
// past kMaxFileNameBytes the stem is cut, a short extension kept. Never empty ("_"
// for an empty name).
[[nodiscard]] QString safeFileName(const QString& displayName);

// True when `path` lies strictly inside `root` once both are made canonical
// (symbolic links resolved for the parts that exist, "." and ".." removed).
[[nodiscard]] bool isStrictlyInside(const QString& root, const QString& path);

// root + "/" + relative, or nullopt when `relative` is absolute or the result would
// not lie strictly inside root.
[[nodiscard]] std::optional<QString> resolveInside(const QString& root, const QString& relative);

}  // namespace client
