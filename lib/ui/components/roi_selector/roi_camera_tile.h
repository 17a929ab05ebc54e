#pragma once

// One camera's cell in the tiled view: its picture with the frames the canvas gives
// it, or "No image"; its name in the top-left corner; a border in the theme's
// primary colour while it is the selected camera. Reports taps and double taps.

#include "ui/components/roi_selector/roi_painter.h"

#include <QWidget>

class QLabel;

namespace client {

class RoiCanvasView;

class RoiCameraTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;

    RoiCameraTile(qint64 cameraId, QWidget* parent = nullptr);

    [[nodiscard]] qint64 cameraId() const { return _cameraId; }
    // The picture area, aligned to the top centre of the cell.
    void setArea(const QSizeF& area);
    // A painter with a picture, or none for "No image".
    void present(const std::optional<ROIPainter>& painter, bool selected);
    void retranslate();
    [[nodiscard]] RoiCanvasView* view() const { return _view; }

Q_SIGNALS:
    void tapped(qint64 cameraId);
    void doubleTapped(qint64 cameraId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    qint64 _cameraId;
    QSizeF _area;
    bool _selected = false;
    RoiCanvasView* _view;
    QLabel* _name;
    QLabel* _empty;
};

}  // namespace client
