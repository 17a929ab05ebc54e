#pragma once

// A repaint layer showing one ROIPainter: a new description schedules a paint only
// when shouldRepaint says it differs from the one shown.

#include "ui/components/roi_selector/roi_painter.h"

#include <QWidget>

namespace client {

class RoiCanvasView final : public QWidget {
    Q_OBJECT
public:
    explicit RoiCanvasView(QWidget* parent = nullptr);

    void setPainter(ROIPainter painter);
    [[nodiscard]] const ROIPainter& painter() const { return _painter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ROIPainter _painter;
};

}  // namespace client
