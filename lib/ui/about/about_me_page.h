#pragma once

// The contact page: light in every theme mode, the header with the site icon, two
// link buttons (web site and e-mail) at the top right, the brand line and the
// maker's contact block. A link the desktop cannot open prints "Could not launch "
// with the address and shows nothing.

#include <QWidget>

class QLabel;

namespace client {
class AppServices;
class FeedbackView;
}  // namespace client

namespace app {

class AboutHeader;

class AboutMePage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 148;
    static constexpr int kAvatarDiameter = 100;
    static constexpr qreal kFeedbackFactor = 0.9;
    static constexpr qint64 kFeedbackMs = 150;

    explicit AboutMePage(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] AboutHeader* header() const { return _header; }
    [[nodiscard]] client::FeedbackView* websiteButton() const { return _website; }
    [[nodiscard]] client::FeedbackView* emailButton() const { return _email; }
    [[nodiscard]] QStringList contactLines() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    AboutHeader* _header;
    client::FeedbackView* _website;
    QLabel* _websiteLabel;
    client::FeedbackView* _email;
    QLabel* _emailLabel;
    QLabel* _brand;
    QLabel* _contactTitle;
    QLabel* _phone;
    QLabel* _mail;
    QLabel* _address;
};

}  // namespace app
