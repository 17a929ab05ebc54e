#pragma once

// The head of the about and contact pages: the header drawing across the width
// with a back arrow over it, and the round avatar near the left edge overlapping
// the drawing's lower edge by half; an optional view sits at the right under the
// drawing.

#include <QWidget>

namespace client {
class AppBar;
}

namespace app {

class AboutHeader final : public QWidget {
    Q_OBJECT
public:
    AboutHeader(int pictureHeight, QWidget* avatar, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* bar() const { return _bar; }
    [[nodiscard]] QWidget* avatar() const { return _avatar; }
    // Takes `trailing`.
    void setTrailing(QWidget* trailing);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _place();

    int _pictureHeight;
    client::AppBar* _bar;
    QWidget* _avatar;
    QWidget* _trailing = nullptr;
};

}  // namespace app
