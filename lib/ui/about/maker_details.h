#pragma once

// The maker's addresses that the about, contact and settings pages open through the
// URL launcher. The App itself never connects to them: the desktop's browser or
// mail program does, when the user taps a link.

#include <QUrl>

namespace app {

inline constexpr const char* kMakerPhone = "+86 400 800 1826";
inline constexpr const char* kMakerEmail = "service@tarvelin-vision.com";

[[nodiscard]] inline QUrl makerWebsiteUrl()
{
    return QUrl(QStringLiteral("https://www.tarvelin-vision.com"));
}

[[nodiscard]] inline QUrl productPageUrl()
{
    return QUrl(QStringLiteral("https://www.tarvelin-vision.com/products/quorvane"));
}

[[nodiscard]] inline QUrl makerMailUrl()
{
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kMakerEmail));
}

// Where the web-site registration number is looked up.
[[nodiscard]] inline QUrl siteRegistryUrl()
{
    return QUrl(QStringLiteral("https://beian.miit.gov.cn/"));
}

}  // namespace app
