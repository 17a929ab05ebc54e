#pragma once

// The picture band of the history panel: the shown shot scaled to fit, aspect kept,
// centred, with its frames and time drawn by ROIPainter; without a shot a light grey
// box with the empty-state text.

#include "ui/components/roi_selector/roi_painter.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace client {

class HistoryImageModel;

class HistoryPictureArea final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 280;

    explicit HistoryPictureArea(HistoryImageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QLabel* emptyLabel() const { return _empty; }
    // What a paint draws now; its display rectangle starts at the fitted picture's corner.
    [[nodiscard]] ROIPainter painter() const;
    // Where the picture of `size` goes in a band of `band`.
    [[nodiscard]] static QRectF fitPicture(QSizeF picture, QSizeF band);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _refresh();

    QPointer<HistoryImageModel> _model;
    QLabel* _empty;
};

}  // namespace client
