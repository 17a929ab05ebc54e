/*
 * Picks the manual for a locale, turns a picture's source into an asset key confined to the
 * manual's folder, and works out the width it is shown at.
 */
#include "ui/pages/manual/manual_images.h"

#include <QDir>

#include <algorithm>

namespace client {

QString manualAsset(const QLocale& locale)
{
    const bool traditional = locale.language() == QLocale::Chinese
                             && (locale.script() == QLocale::TraditionalHanScript
                                 || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Taiwan);
    return QString::fromLatin1(traditional ? kTraditionalManualAsset : kManualAsset);
}

std::optional<QString> manualImageKey(const QString& source)
{
    if (source.isEmpty() || source.startsWith(QLatin1Char('/')) || source.contains(QLatin1Char('\\'))
        || source.contains(QLatin1Char(':')))
        return std::nullopt;
    const QString folder = QString::fromLatin1(kManualFolder);
    // Cleaning resolves ".." before the prefix test: "images/../a.png" becomes
    // "assets/manual/a.png" and passes, "../a.png" becomes "assets/a.png" and is refused.
    const QString key = QDir::cleanPath(folder + source);
    if (!key.startsWith(folder) || key.length() == folder.length())
        return std::nullopt;
    return key;
}

int manualImageWidth(const QString& source, int windowWidth)
{
    const bool half = source.startsWith(QLatin1String(kHalfWidthImages));
    // A window 1000 wide gives 896, or 500 - 104 = 396 at half width; one 200 wide gives -4 at
    // half width, raised to 1.
    return std::max(1, (half ? windowWidth / 2 : windowWidth) - kManualImageInset);
}

}  // namespace client
