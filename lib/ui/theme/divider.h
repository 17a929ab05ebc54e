#pragma once

// The divider every screen uses: a hairline of px1() in the divider colour of the
// theme in force, redrawn when the theme changes. The line lies at the top of a row
// one logical pixel high.

#include <QColor>
#include <QWidget>

namespace app {

class Divider final : public QWidget {
    Q_OBJECT
public:
    // `thickness` in logical pixels; the default is px1().
    explicit Divider(QWidget* parent = nullptr, qreal thickness = 0);

    [[nodiscard]] qreal thickness() const { return _thickness; }
    [[nodiscard]] QColor color() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _thickness;
};

}  // namespace app
