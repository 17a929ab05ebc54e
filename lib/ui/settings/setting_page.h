#pragma once

// The settings page: the language row, the version row (it opens the version
// page) and, at the foot, the web-site registration number, which opens the
// registry's page. The whole page moves the window when dragged.

#include <QWidget>

class QLabel;

namespace client {
class AppBar;
class AppServices;
class FeedbackView;
class ListTile;
}  // namespace client

namespace app {

class LanguageSwitchTile;

class SettingPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kFeedbackFactor = 0.9;
    static constexpr qint64 kFeedbackMs = 150;

    explicit SettingPage(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* appBar() const { return _bar; }
    [[nodiscard]] LanguageSwitchTile* languageTile() const { return _language; }
    [[nodiscard]] client::ListTile* versionRow() const { return _version; }
    [[nodiscard]] client::FeedbackView* registrationNumber() const { return _registration; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();
    void _openVersionPage();

    client::AppServices& _services;
    client::AppBar* _bar;
    LanguageSwitchTile* _language;
    client::ListTile* _version;
    QLabel* _registrationText;
    client::FeedbackView* _registration;
};

}  // namespace app
