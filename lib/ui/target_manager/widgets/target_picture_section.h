#pragma once

// The picture band of the target managers: 270 px under the app bar (the whole
// screen in full screen) holding the region canvas, which is told every size the band
// gets so the pictures fill it, and, where the screen offers full screen, the toggle
// over its top right corner. The screen decides when to switch; the band lays out.

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace client {

class FullScreenToggle;
class MultiCameraROISelector;

class TargetPictureSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 270;

    // Adds itself to `column`, the screen's own layout.
    TargetPictureSection(QVBoxLayout* column, bool withToggle, QWidget* parent);

    // Takes the canvas; a former one is deleted.
    void setCanvas(MultiCameraROISelector* canvas);
    [[nodiscard]] MultiCameraROISelector* canvas() const { return _canvas; }
    // Null where the screen has no full screen.
    [[nodiscard]] FullScreenToggle* toggle() const { return _toggle; }

    // Full screen hides `others` (the rest of the screen) and lets the band take
    // their room; else the band is 270 px again.
    void setFullScreen(bool on, const QList<QWidget*>& others);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();

    QVBoxLayout* _column;
    QVBoxLayout* _inside;
    MultiCameraROISelector* _canvas = nullptr;
    FullScreenToggle* _toggle = nullptr;
    bool _fullScreen = false;
};

}  // namespace client
