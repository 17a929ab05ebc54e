#pragma once

// The application's asset store: "assets/tos.md", "assets/pp.md", fonts. By default
// the assets built into the App library; tests hand in a folder of their own.

#include <QByteArray>
#include <QString>

namespace shell {

class AssetStore final {
public:
    // `root` holds the "assets" folder; ":" is the built-in resources.
    explicit AssetStore(QString root = QStringLiteral(":"));

    // The asset as UTF-8 text whose UTF-8 form is exactly the file's bytes (a leading
    // byte-order mark included); throws std::runtime_error when it cannot be read or
    // is not valid UTF-8.
    [[nodiscard]] QString loadString(const QString& key) const;
    // The asset's bytes (a picture); throws std::runtime_error when it cannot be read.
    [[nodiscard]] QByteArray loadBytes(const QString& key) const;

private:
    QString _root;
};

inline constexpr const char* kTermsAsset = "assets/tos.md";
inline constexpr const char* kPrivacyAsset = "assets/pp.md";

}  // namespace shell
