#pragma once

// The user manual: "assets/manual/manual-tr.md" in traditional Chinese, else
// "assets/manual/manual.md", read for the active language each time the page builds
// its body. A manual that cannot be read leaves one debug-log entry and an empty page.

#include "ui/pages/manual/document_page.h"

namespace client {

class ManualBrowser;

class ManualPage final : public DocumentPage {
    Q_OBJECT
public:
    explicit ManualPage(const shell::AssetStore& assets = shell::AssetStore(), QWidget* parent = nullptr);

    [[nodiscard]] ManualBrowser* manual() const { return _manual; }
    // The asset the last build read.
    [[nodiscard]] const QString& readAsset() const { return _readAsset; }

protected:
    [[nodiscard]] std::optional<QString> _readText() override;
    void _showText(const QString& text) override;
    [[nodiscard]] QString _title() const override;
    [[nodiscard]] QString _failureText() const override { return {}; }

private:
    ManualBrowser* _manual = nullptr;
    QString _readAsset;
};

}  // namespace client
