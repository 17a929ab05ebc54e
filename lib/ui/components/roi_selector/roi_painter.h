#pragma once

// Draws one camera picture with its frames, labels, the selected frame's handle and
// the arrival time. An immutable description: the views keep the last one and ask
// shouldRepaint before scheduling a paint. The single view, the tiles and the
// history-picture view use it.

#include "ui/components/roi_selector/canvas_picture.h"
#include "view_models/roi_canvas_model.h"

#include <QColor>
#include <QDateTime>
#include <QSize>

#include <memory>
#include <optional>

class QPainter;

namespace client {

class ROIPainter final {
public:
    static constexpr int kLabelChars = 10;
    static inline const QColor kBackground{224, 224, 224};
    static inline const QColor kFrame{244, 67, 54};
    static inline const QColor kSelected{33, 150, 243};

    ROIPainter() = default;
    ROIPainter(CanvasPictureRef image, const DisplayRect& displayRect, std::shared_ptr<const RegionList> rois,
               bool showROIs, bool showTimestamp, std::optional<QDateTime> imageTime,
               std::optional<DisplayRect> selectedRect = std::nullopt);

    // Clips to (0, 0, size); only the part of the picture inside it is drawn.
    void paint(QPainter& canvas, const QSize& size) const;

    // False only when `old` holds the same picture and region-list objects and equal
    // values otherwise.
    [[nodiscard]] bool shouldRepaint(const ROIPainter& old) const;

    // The label as drawn: at most kLabelChars characters, then "...".
    [[nodiscard]] static QString shortLabel(const QString& label);

    [[nodiscard]] const CanvasPictureRef& image() const { return _image; }
    [[nodiscard]] const DisplayRect& displayRect() const { return _displayRect; }
    [[nodiscard]] const std::shared_ptr<const RegionList>& rois() const { return _rois; }
    [[nodiscard]] const std::optional<DisplayRect>& selectedRect() const { return _selectedRect; }
    [[nodiscard]] bool showROIs() const { return _showROIs; }
    [[nodiscard]] bool showTimestamp() const { return _showTimestamp; }

private:
    void _paintText(QPainter& canvas, const QString& text, QPointF topLeft) const;

    CanvasPictureRef _image;
    DisplayRect _displayRect;
    std::shared_ptr<const RegionList> _rois = std::make_shared<const RegionList>();
    std::optional<DisplayRect> _selectedRect;
    bool _showROIs = false;
    bool _showTimestamp = false;
    std::optional<QDateTime> _imageTime;
};

}  // namespace client
