#pragma once

// The terms of service and the privacy policy: the same asset in every language,
// shown without a title. An asset that cannot be read leaves one debug-log entry
// and the page's failure text in place of the document.

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/manual/document_page.h"

namespace client {

class PolicyPage : public DocumentPage {
    Q_OBJECT
public:
    using Text = QString (l10n::AppL10n::*)() const;

    [[nodiscard]] const QString& asset() const { return _asset; }

protected:
    // `logPrefix` goes before the error in the debug log.
    PolicyPage(QString asset, QString logPrefix, Text failureText, shell::AssetStore assets, QWidget* parent);

    [[nodiscard]] std::optional<QString> _readText() override;
    [[nodiscard]] QString _title() const override { return {}; }
    [[nodiscard]] QString _failureText() const override;

private:
    QString _asset;
    QString _logPrefix;
    Text _failureTextMember;
};

}  // namespace client
