#pragma once

// The theme mode page: "Follow System" as a switch (on exactly while the mode is
// system; turning it off gives light), then the two manual rows, light and dark,
// the one in force checked. The manual rows stay usable while following.

#include <QWidget>

class QCheckBox;
class QLabel;

namespace client {
class AppBar;
class AppServices;
class ListTile;
}  // namespace client

namespace app {

class AppConfigBloc;

class ThemeModelSetting final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeModelSetting(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* appBar() const { return _bar; }
    [[nodiscard]] QCheckBox* followSystem() const { return _follow; }
    [[nodiscard]] client::ListTile* followRow() const { return _followRow; }
    [[nodiscard]] client::ListTile* lightRow() const { return _light; }
    [[nodiscard]] client::ListTile* darkRow() const { return _dark; }
    [[nodiscard]] bool lightChecked() const;
    [[nodiscard]] bool darkChecked() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();
    void _update();

    AppConfigBloc& _config;
    client::AppBar* _bar;
    client::ListTile* _followRow;
    QCheckBox* _follow;
    QLabel* _caption;
    client::ListTile* _light;
    client::ListTile* _dark;
};

}  // namespace app
