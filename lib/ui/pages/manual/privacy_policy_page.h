#pragma once

// The privacy policy, "assets/pp.md": the text whose digest the start-up compares
// with the accepted one.

#include "ui/pages/manual/policy_page.h"

namespace client {

class PrivacyPolicyPage final : public PolicyPage {
    Q_OBJECT
public:
    explicit PrivacyPolicyPage(shell::AssetStore assets = shell::AssetStore(), QWidget* parent = nullptr)
        : PolicyPage(QString::fromLatin1(shell::kPrivacyAsset), QStringLiteral("无法加载隐私政策: "),
                     &l10n::AppL10n::failedToLoadPrivacyPolicy, std::move(assets), parent)
    {
        _rebuild();
    }
};

}  // namespace client
