#pragma once

// The maker's addresses that the about, contact and settings pages open through the
// URL launcher. The App itself never connects to them: the desktop's browser or
// mail program does, when the user taps a link. They are placeholders that lead to
// no third party: example.com (reserved for documentation) and a telephone number
// from the range reserved for fiction (555-0100 to 555-0199).

#include <QUrl>

namespace app {

inline constexpr const char* kMakerPhone = "+1 202 555 0142";
inline constexpr const char* kMakerEmail = "service@example.com";

[[nodiscard]] inline QUrl makerWebsiteUrl()
{
    return QUrl(QStringLiteral("https://www.example.com"));
}

[[nodiscard]] inline QUrl productPageUrl()
{
    return QUrl(QStringLiteral("https://www.example.com/products/quorvane"));
}

[[nodiscard]] inline QUrl makerMailUrl()
{
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kMakerEmail));
}

// Where the web-site registration number is looked up.
[[nodiscard]] inline QUrl siteRegistryUrl()
{
    return QUrl(QStringLiteral("https://registry.example.com/"));
}

}  // namespace app
