#pragma once

// The animated product name of the splash: the name, and over it a translucent copy
// that leans further (up to 6 degrees) as an 800 ms animation eases out.

#include "base/clock.h"

#include <QColor>
#include <QWidget>

namespace shell {

class PavonisText final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDurationMs = 800;
    static constexpr int kFrameMs = 16;

    PavonisText(QString text, QColor color, int fontSize, client::Clock& clock, QWidget* parent = nullptr);

    // The curved animation value, 0 to 1: 1 + (t - 1)^5.
    [[nodiscard]] qreal value() const;
    // The copy's shear angle in radians: value × π/30.
    [[nodiscard]] qreal shearAngle() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont _font() const;
    void _tick();

    QString _text;
    QColor _color;
    int _fontSize;
    client::Clock& _clock;
    client::Timer _frames;
    qint64 _startMs = -1;
    qreal _t = 0;
};

}  // namespace shell
