#pragma once

// The picture page of an open instrument ("Image"): the history-picture panel, then
// a scrolling list with one entry per camera (select it, open its exposure
// settings) and one slider per infrared fill light whose "Send" sets that light's
// duty cycle and, 1500 ms after the reply, asks for a fresh picture of the camera
// selected then, so the effect shows in the panel above. A send that fails or that
// the instrument refuses shows "failed" and asks for no picture.
//
// The lights are read once when the page opens; slider moves stay in the page until
// sent. A picture request scheduled by "Send" still goes out after the page closes.

#include "instrument/rpc/light_list.h"
#include "ui/device_home/device_scope.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace client {

class HistoryImage;

class ViewImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPictureDelayMs = 1500;

    // Opens the exposure settings of a camera over `anchor`; `onSaved` runs after a
    // successful save.
    using CameraSettingsOpener = std::function<void(QWidget* anchor, int cameraId, std::function<void()> onSaved)>;

    explicit ViewImage(DeviceScope scope, CameraSettingsOpener openCameraSettings, QWidget* parent = nullptr);

    [[nodiscard]] HistoryImage* history() const { return _history; }
    [[nodiscard]] const QList<QRadioButton*>& cameraEntries() const { return _cameras; }
    [[nodiscard]] const QList<QToolButton*>& cameraSettingsButtons() const { return _cameraSettings; }
    [[nodiscard]] const QList<LightItem>& lights() const { return _lights; }
    [[nodiscard]] const QList<QLabel*>& lightLabels() const { return _lightLabels; }
    [[nodiscard]] const QList<QSlider*>& lightSliders() const { return _sliders; }
    [[nodiscard]] const QList<QPushButton*>& sendButtons() const { return _sendButtons; }
    [[nodiscard]] bool lightsLoaded() const { return _lightsLoaded; }

protected:
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<> _loadLights();
    [[nodiscard]] QCoro::Task<> _send(int row);
    void _refreshCameras();
    void _showLights(QList<LightItem> lights);
    void _retranslate();
    [[nodiscard]] QWidget* _formRow(QLabel* label, QWidget* control);

    DeviceScope _scope;
    CameraSettingsOpener _openCameraSettings;
    HistoryImage* _history;
    QVBoxLayout* _list;
    QLabel* _cameraLabel;
    QWidget* _cameraColumn;
    QVBoxLayout* _cameraLayout;
    QList<QRadioButton*> _cameras;
    QList<QToolButton*> _cameraSettings;
    QList<LightItem> _lights;
    QList<QWidget*> _lightRows;
    QList<QLabel*> _lightLabels;
    QList<QSlider*> _sliders;
    QList<QPushButton*> _sendButtons;
    bool _lightsLoaded = false;
};

}  // namespace client
