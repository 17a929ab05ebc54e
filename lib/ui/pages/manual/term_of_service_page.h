#pragma once

// The terms of service, "assets/tos.md": the text whose digest the start-up compares
// with the accepted one.

#include "ui/pages/manual/policy_page.h"

namespace client {

class TermOfServicePage final : public PolicyPage {
    Q_OBJECT
public:
    explicit TermOfServicePage(shell::AssetStore assets = shell::AssetStore(), QWidget* parent = nullptr)
        : PolicyPage(QString::fromLatin1(shell::kTermsAsset), QStringLiteral("无法加载服务条款: "),
                     &l10n::AppL10n::failedToLoadTermsOfService, std::move(assets), parent)
    {
        _rebuild();
    }
};

}  // namespace client
