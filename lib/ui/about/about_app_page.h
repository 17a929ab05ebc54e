#pragma once

// The about page: light in every theme mode, the header with the avatar, the
// product name, the version read from the package information ("Unknown" until it
// arrives), the introduction with the product page's address, the copyright and the
// web-site registration number. The addresses open through the URL launcher.

#include <QWidget>

class QLabel;

namespace client {
class AppServices;
class FeedbackView;
class InfoPanel;
}  // namespace client

namespace app {

class AboutHeader;

class AboutAppPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 150;
    static constexpr int kAvatarDiameter = 100;
    static constexpr qreal kFeedbackFactor = 0.9;
    static constexpr qint64 kFeedbackMs = 150;

    explicit AboutAppPage(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] AboutHeader* header() const { return _header; }
    [[nodiscard]] client::FeedbackView* avatar() const { return _avatar; }
    [[nodiscard]] QLabel* versionLine() const { return _versionLine; }
    [[nodiscard]] QLabel* productLink() const { return _link; }
    [[nodiscard]] client::FeedbackView* registrationNumber() const { return _registration; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    client::AppServices& _services;
    QString _version;  // empty until the package information arrived
    AboutHeader* _header;
    client::FeedbackView* _avatar;
    QLabel* _name;
    QLabel* _versionLine;
    client::InfoPanel* _introPanel;
    QLabel* _intro;
    QLabel* _client;
    QLabel* _more;
    QLabel* _link;
    client::InfoPanel* _copyrightPanel;
    QLabel* _copyright;
    QLabel* _registrationText;
    client::FeedbackView* _registration;
};

}  // namespace app
