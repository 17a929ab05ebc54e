#pragma once

// A round picture: a white disc with a soft shadow, and inside it, within a white
// ring, the picture cut to a circle and scaled to cover it.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace client {

class CircleImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRingWidth = 3;
    // Room around the disc for the shadow.
    static constexpr int kShadowMargin = 6;

    // Without a shadow colour the shadow is grey at alpha 77.
    CircleImage(QPixmap image, int diameter, std::optional<QColor> shadowColor = std::nullopt,
                QWidget* parent = nullptr);

    [[nodiscard]] int diameter() const { return _diameter; }
    [[nodiscard]] QColor shadowColor() const;
    void setShadowColor(std::optional<QColor> color);
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _image;
    int _diameter;
    std::optional<QColor> _shadow;
};

}  // namespace client
