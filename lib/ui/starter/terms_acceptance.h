#pragma once

// The accepted terms and privacy texts: the SHA-256 digests stored under "tos" and
// "pp", compared at every start with the digests of the current texts.

#include <QString>

#include <optional>

namespace client {
class PreferenceStore;
}

namespace shell {

class AssetStore;

inline constexpr const char* kTermsKey = "tos";
inline constexpr const char* kPrivacyKey = "pp";

struct AgreementTexts {
    QString terms;
    QString privacy;
    bool loaded = false;
};

// 64 lower-case hexadecimal digits of the SHA-256 of the text's UTF-8 bytes; for a
// text from the asset store these are the file's bytes.
[[nodiscard]] QString sha256Hex(const QString& text);

// Both texts; throws when either cannot be read or is not valid UTF-8.
[[nodiscard]] AgreementTexts loadAgreementTexts(const AssetStore& assets);

// The texts the start-up compares: the two failure messages when the assets fail.
[[nodiscard]] AgreementTexts startupAgreementTexts(const AssetStore& assets);

// "/wy_home" when both stored digests match the texts, else "/user_agreement".
[[nodiscard]] QString agreementRoute(const client::PreferenceStore& prefs, const AgreementTexts& texts);

// Stores the terms digest, then the privacy digest; throws std::runtime_error when
// a write fails.
void storeAcceptance(client::PreferenceStore& prefs, const AgreementTexts& texts);

}  // namespace shell
