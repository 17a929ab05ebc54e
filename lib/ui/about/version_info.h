#pragma once

// The version page: the application icon, the product name and the version, and at
// the foot the maker's line. Its colours follow the list tiles of the theme.

#include <QWidget>

class QLabel;

namespace client {
class AppBar;
class AppServices;
}  // namespace client

namespace app {

class VersionShower;

class VersionInfo final : public QWidget {
    Q_OBJECT
public:
    explicit VersionInfo(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* appBar() const { return _bar; }
    [[nodiscard]] VersionShower* versionShower() const { return _version; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _restyle();

    client::AppBar* _bar;
    QLabel* _name;
    VersionShower* _version;
    QLabel* _poweredBy;
};

}  // namespace app
