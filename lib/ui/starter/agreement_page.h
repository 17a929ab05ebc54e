#pragma once

// The terms of service and privacy policy, accepted before the first use and again
// after either text changed. Agreeing stores both digests and opens the device list;
// disagreeing ends the process with exit code 0 and stores nothing.

#include "ui/starter/terms_acceptance.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;

namespace client {
class PreferenceStore;
}

namespace shell {

class AssetStore;
class Router;
class TitleBar;

class AgreementPage final : public QWidget {
    Q_OBJECT
public:
    using ExitHook = std::function<void(int code)>;

    AgreementPage(const AssetStore& assets, client::PreferenceStore& prefs, Router& router, ExitHook exitProcess,
                  QWidget* parent = nullptr);

    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] const AgreementTexts& texts() const { return _texts; }
    [[nodiscard]] QPushButton* agreeButton() const { return _agree; }
    [[nodiscard]] QPushButton* disagreeButton() const { return _disagree; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _load();
    void _agreeAndContinue();
    void _retranslate();

    const AssetStore& _assets;
    client::PreferenceStore& _prefs;
    Router& _router;
    ExitHook _exit;
    AgreementTexts _texts;
    bool _loading = true;

    TitleBar* _title;
    QStackedWidget* _body;
    QTabWidget* _tabs;
    QTextBrowser* _terms;
    QTextBrowser* _privacy;
    QPushButton* _disagree;
    QPushButton* _agree;
};

}  // namespace shell
