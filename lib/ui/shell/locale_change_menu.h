#pragma once

// The language control at the foot of the rail: the current language's label (its
// full text as tooltip); a tap opens the four languages, upward when the window has
// no room below, and a choice switches the configured language.

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace app {
class AppConfigBloc;
}

namespace shell {

class LocaleChangeMenu final : public QWidget {
    Q_OBJECT
public:
    explicit LocaleChangeMenu(app::AppConfigBloc& config, QWidget* parent = nullptr);

    [[nodiscard]] QString currentLabel() const;
    // The pop-up menu, built afresh on each tap; null while closed.
    [[nodiscard]] QMenu* menu() const { return _menu; }
    void openMenu();
    // Where a menu of `menuSize` opens: under the control, or above it when the
    // window has no room for it below.
    [[nodiscard]] QPoint menuPosition(const QSize& menuSize) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kLabelWidth = 70;

    void _update();

    app::AppConfigBloc& _config;
    QLabel* _label;
    QPointer<QMenu> _menu;
};

}  // namespace shell
