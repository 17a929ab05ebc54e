#pragma once

// The language row of the settings page and the account tab: "Setting Language"
// with the configured language as "<label>: <locale>"; a tap opens the language
// page as a bottom sheet.

#include "ui/components/list_tile.h"

namespace app {

class AppConfigBloc;

class LanguageSwitchTile final : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSwitchTile(AppConfigBloc& config, QWidget* parent = nullptr);

    [[nodiscard]] client::ListTile* tile() const { return _tile; }
    void openLanguagePage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _update();

    AppConfigBloc& _config;
    client::ListTile* _tile;
};

}  // namespace app
