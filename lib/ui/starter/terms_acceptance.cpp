/*
 * Decides whether the agreement page has to come up, by comparing digests of the current texts
 * with stored ones. The texts come from the assets or, when reading throws, from localized
 * messages that are hashed like real texts. storeAcceptance writes the same two digests that
 * agreementRoute reads.
 */
#include "ui/starter/terms_acceptance.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/preference_store.h"
#include "ui/starter/asset_store.h"

#include <QCryptographicHash>

#include <exception>
#include <stdexcept>

namespace shell {

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

AgreementTexts loadAgreementTexts(const AssetStore& assets)
{
    AgreementTexts texts;
    texts.terms = assets.loadString(QString::fromLatin1(kTermsAsset));
    texts.privacy = assets.loadString(QString::fromLatin1(kPrivacyAsset));
    texts.loaded = true;
    return texts;
}

AgreementTexts startupAgreementTexts(const AssetStore& assets)
{
    // One failed read drops both texts, so a real text is not paired with a failure message.
    try {
        return loadAgreementTexts(assets);
    } catch (const std::exception&) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        return {t.failedToLoadTermsOfService(), t.failedToLoadPrivacyPolicy(), false};
    }
}

QString agreementRoute(const client::PreferenceStore& prefs, const AgreementTexts& texts)
{
    const auto terms = prefs.getString(QString::fromLatin1(kTermsKey));
    const auto privacy = prefs.getString(QString::fromLatin1(kPrivacyKey));
    // A missing key or a single changed text is enough to ask again.
    if (terms && privacy && *terms == sha256Hex(texts.terms) && *privacy == sha256Hex(texts.privacy))
        return QStringLiteral("/wy_home");
    return QStringLiteral("/user_agreement");
}

void storeAcceptance(client::PreferenceStore& prefs, const AgreementTexts& texts)
{
    // A failure here leaves the privacy digest as it was.
    if (!prefs.setString(QString::fromLatin1(kTermsKey), sha256Hex(texts.terms)))
        throw std::runtime_error("could not store the accepted terms of service");
    if (!prefs.setString(QString::fromLatin1(kPrivacyKey), sha256Hex(texts.privacy)))
        throw std::runtime_error("could not store the accepted privacy policy");
}

}  // namespace shell
