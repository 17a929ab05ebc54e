#pragma once

// A box with slightly rounded corners in one colour, its content at the left and
// centred vertically.

#include <QColor>
#include <QWidget>

namespace client {

class Panel final : public QWidget {
    Q_OBJECT
public:
    Panel(const QColor& color, QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return _color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

}  // namespace client
