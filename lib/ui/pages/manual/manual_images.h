#pragma once

// The rules of the manual's text and pictures: which manual a locale reads, where a
// picture of the text lies in the asset store, and how wide it is shown.

#include <QLocale>
#include <QString>

#include <optional>

namespace client {

inline constexpr const char* kManualFolder = "assets/manual/";
inline constexpr const char* kManualAsset = "assets/manual/manual.md";
inline constexpr const char* kTraditionalManualAsset = "assets/manual/manual-tr.md";
// Pictures under this folder of the manual are shown at half width.
inline constexpr const char* kHalfWidthImages = "images/50/";
inline constexpr int kManualImageInset = 104;

// The traditional-Chinese manual for Chinese in the traditional script or of Hong
// Kong or Taiwan; the other manual for every other locale.
[[nodiscard]] QString manualAsset(const QLocale& locale);

// The asset key of a picture written `source` in the manual; nullopt for a source
// that would leave the manual's folder (an address, an absolute path, "..").
[[nodiscard]] std::optional<QString> manualImageKey(const QString& source);

// The shown width in a window `windowWidth` wide: the window less the inset, or half
// the window less the inset for the half-width folder; never below 1.
[[nodiscard]] int manualImageWidth(const QString& source, int windowWidth);

}  // namespace client
