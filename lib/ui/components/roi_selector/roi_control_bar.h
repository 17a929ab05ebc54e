#pragma once

// The canvas's control bar: a grip that folds it away and a row that scrolls
// sideways, with the view switch, the frame and timestamp switches, Save Image,
// Request image and one tag per camera. The switch and the tags show only with more
// than one camera. It reports presses; the canvas decides.

#include "view_models/roi_canvas_model.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace client {

class RoiControlBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGripWidth = 50;
    static constexpr int kGripHeight = 18;
    static constexpr int kRowHeight = 36;
    static constexpr int kIconSize = 22;

    struct Shown {
        QList<qint64> cameraIds;
        qint64 selectedCameraId = 0;
        ViewMode viewMode = ViewMode::single;
        bool offerTiles = true;  // the view switch, with more than one camera
        bool showROIs = true;
        bool showTimestamp = true;
        bool operator==(const Shown&) const = default;
    };

    explicit RoiControlBar(QWidget* parent = nullptr);

    void present(const Shown& shown);
    [[nodiscard]] bool collapsed() const { return _collapsed; }
    // Rebuilds the texts in the active language.
    void retranslate();

Q_SIGNALS:
    void viewModeToggled();
    void roisToggled();
    void timestampToggled();
    void saveRequested();
    void pictureRequested();
    void cameraChosen(qint64 cameraId);
    void collapsedChanged(bool collapsed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _rebuildTags();
    void _refresh();
    void _place();

    Shown _shown;
    bool _collapsed = false;
    QToolButton* _grip;
    QScrollArea* _scroll;
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    QToolButton* _viewSwitch;
    QToolButton* _frames;
    QToolButton* _timestamp;
    QToolButton* _save;
    QToolButton* _request;
    QList<QPushButton*> _tags;
};

}  // namespace client
