/*
 * Puts the picture history above a scrolling form of camera radios and light sliders, and turns
 * clicks there into device calls. Camera rows follow the device state through stateChanged and are
 * rebuilt when the camera count changes. Light rows come from the reply awaited in _loadLights, or
 * from the device attributes when that read fails. A slider only edits _lights; _send transmits
 * one entry of it and then schedules a picture request. Both coroutines can resume after the page
 * is gone, so they check a QPointer before they touch it.
 */
#include "ui/device_home/pictures/view_image.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/pictures/history_image.h"
#include "view_models/fill_lights.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

QString modelOf(const WyDeviceState& state)
{
    // The attributes are optional in the state, so callers have to cope with an empty name.
    return state.deviceAttribute ? state.deviceAttribute->model : QString();
}

}  // namespace

ViewImage::ViewImage(DeviceScope scope, CameraSettingsOpener openCameraSettings, QWidget* parent)
    : QWidget(parent),
      _scope(scope),
      _openCameraSettings(std::move(openCameraSettings))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new HomeAppBar(scope);
    l10n::liveText(bar, &HomeAppBar::setTitle, &l10n::AppL10n::settingImage);
    column->addWidget(bar);
    _history = new HistoryImage(scope, this);
    column->addWidget(_history);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("viewImageControls"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    _list = new QVBoxLayout(content);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    _list->addSpacing(16);
    _cameraLabel = new QLabel(content);
    _cameraColumn = new QWidget(content);
    _cameraLayout = new QVBoxLayout(_cameraColumn);
    _cameraLayout->setContentsMargins(0, 0, 0, 0);
    _list->addWidget(_formRow(_cameraLabel, _cameraColumn));
    _list->addSpacing(8);
    // This stretch has to stay the last item: _showLights inserts its rows just before it.
    _list->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    connect(&scope.device, &WyDeviceBloc::stateChanged, this, &ViewImage::_refreshCameras);
    // Needed besides the call in _refreshCameras, which retranslates only after a rebuild; with no
    // cameras the sensor label would stay blank.
    _retranslate();
    _refreshCameras();
    // Started last, because the result goes into _list and the label lists, which have to exist by
    // then.
    launch(_loadLights(), QStringLiteral("ViewImage._loadLights"));
}

// Label and control share the width 2 to 7. The row's layout makes the row the parent of both, so
// deleting the row deletes them too.
QWidget* ViewImage::_formRow(QLabel* label, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 2);
    layout->addWidget(control, 7, Qt::AlignLeft | Qt::AlignVCenter);
    control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    return row;
}

QCoro::Task<> ViewImage::_loadLights()
{
    // Taken before the first co_await; after it, `this` may point to a destroyed page. The light
    // count below is read early for the same reason.
    const QPointer<ViewImage> self(this);
    const std::optional<int> count = lightCountOf(_scope.device.state().deviceAttribute);
    WyApiClient& api = _scope.services.instrument();
    try {
        const LightList reply = co_await api.getInfraRedPWM();
        debugLog(QStringLiteral("getInfraRedPWM-response: ") + reply.toString());
        QList<LightItem> lights = clampedLights(lightsBelowCount(reply.lights, count));
        if (self)
            self->_showLights(std::move(lights));
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("ViewImage.getInfraRedPWM-error: ") + describeError(e));
        // The fallback reads the attributes again, as they may have changed while the call was
        // running.
        if (self)
            self->_showLights(modelLights(self->_scope.device.state().deviceAttribute));
    }
}

QCoro::Task<> ViewImage::_send(int row)
{
    const QPointer<ViewImage> self(this);
    LightList lights;
    // Only this row's light is sent, so unsent slider moves of other rows stay in the page.
    // value() gives a default item for a row out of range instead of failing.
    lights.lights.append(_lights.value(row));
    // The client, the clock and the device are fetched before the wait, so that the code after it
    // can do without the page's members.
    WyApiClient& api = _scope.services.instrument();
    Clock& clock = _scope.services.clock();
    const QPointer<WyDeviceBloc> device(&_scope.device);
    try {
        (void)co_await api.setInfraRedPWM(lights);
    } catch (const Cancelled&) {
        // Cancelling is not a failure of the device: it passes to the awaiting side without a
        // toast and without a picture request.
        throw;
    } catch (const std::exception& e) {
        // A refusal is a failure too: no fresh picture would show a change.
        debugLog(QStringLiteral("ViewImage.setInfraRedPWM-error: ") + describeError(e));
        // The toast needs the page as its anchor; with the page closed the failure is only logged.
        if (self)
            showToast(self, l10n::AppL10n::of().operationFailed(), clock, ToastKind::failure);
        co_return;
    }
    // The callback holds nothing of the page. The device is checked when the delay ends, but the
    // client is held by plain reference and has to outlive the delay.
    clock.schedule(kPictureDelayMs, [&api, device] {
        if (device)
            launch(getLatestPicture(api, static_cast<int>(device->state().selectedCameraId)),
                   QStringLiteral("getLatestPicture"));
    });
}

void ViewImage::_refreshCameras()
{
    const WyDeviceState& state = _scope.device.state();
    const int count = DeviceSpec::getCameraCount(modelOf(state));
    // The rows are rebuilt only when the count differs; other state changes keep the widgets and
    // just move the mark in the loop at the end.
    if (count != _cameras.size()) {
        // Direct children only: each entry owns its radio and gear, and a recursive search would
        // list those as well and delete them twice.
        qDeleteAll(_cameraColumn->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        _cameras.clear();
        _cameraSettings.clear();
        for (int i = 0; i < count; ++i) {
            auto* entry = new QWidget(_cameraColumn);
            auto* layout = new QHBoxLayout(entry);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* radio = new QRadioButton(entry);
            // Qt groups auto-exclusive radios by parent, and each radio here has an entry widget
            // of its own, so the grouping could not span the cameras. The closing loop of
            // _refreshCameras keeps the mark single instead.
            radio->setAutoExclusive(false);
            auto* gear = new QToolButton(entry);
            gear->setObjectName(QStringLiteral("cameraSettings"));
            gear->setAutoRaise(true);
            gear->setText(QStringLiteral("⚙"));
            layout->addWidget(radio);
            layout->addStretch(1);
            layout->addWidget(gear);
            _cameraLayout->addWidget(entry);
            _cameras.append(radio);
            _cameraSettings.append(gear);
            connect(radio, &QRadioButton::clicked, this, [this, i] {
                SelectedCameraId event{i};
                _scope.device.add(std::move(event));
                // Without auto-exclusion a click on the marked camera unchecks it. The state may
                // then not change at all, so the mark is restored here and not left to
                // stateChanged.
                _refreshCameras();  // the mark follows the holder, not the click
            });
            connect(gear, &QToolButton::clicked, this, [this, i] {
                WyApiClient& api = _scope.services.instrument();
                // After a save the picture is asked of camera i, whichever camera is selected. The
                // callback captures the client and the index, not the page.
                _openCameraSettings(this, i, [&api, i] {
                    launch(getLatestPicture(api, i), QStringLiteral("getLatestPicture"));
                });
            });
        }
        // The new radios have no text until this call.
        _retranslate();
    }
    // A selected id outside the list leaves all radios unchecked.
    for (int i = 0; i < _cameras.size(); ++i)
        _cameras[i]->setChecked(i == state.selectedCameraId);
}

void ViewImage::_showLights(QList<LightItem> lights)
{
    // Label, slider and button are descendants of their row and go with it, so the other lists are
    // only cleared.
    qDeleteAll(_lightRows);
    _lightRows.clear();
    _lightLabels.clear();
    _sliders.clear();
    _sendButtons.clear();
    _lights = std::move(lights);
    // Also set when the rows come from the fallback after a failed read.
    _lightsLoaded = true;
    // Only a first parent for label and control; _formRow moves both into the new row.
    QWidget* content = _cameraColumn->parentWidget();
    for (int row = 0; row < _lights.size(); ++row) {
        auto* label = new QLabel(content);
        auto* control = new QWidget(content);
        auto* layout = new QHBoxLayout(control);
        layout->setContentsMargins(12, 0, 8, 0);
        auto* slider = new QSlider(Qt::Horizontal, control);
        // The range comes before the value, because setValue clamps to the range in force.
        slider->setRange(0, kMaxDutyCycle);
        slider->setValue(_lights[row].dutyCycle);
        slider->setToolTip(QString::number(slider->value()));
        auto* max = new QLabel(QString::number(kMaxDutyCycle), control);
        auto* send = new QPushButton(control);
        layout->addWidget(slider, 1);
        layout->addWidget(max);
        layout->addWidget(send);
        // Connected after setValue, so filling in the loaded duty cycle does not run the handler.
        // The captured row stays valid because _lights and the rows are replaced together.
        connect(slider, &QSlider::valueChanged, this, [this, row, slider](int value) {
            _lights[row].dutyCycle = value;
            slider->setToolTip(QString::number(value));
        });
        connect(send, &QPushButton::clicked, this, [this, row] { launch(_send(row), QStringLiteral("ViewImage.send")); });
        QWidget* form = _formRow(label, control);
        // Before the closing stretch.
        _list->insertWidget(_list->count() - 1, form);
        _lightRows.append(form);
        _lightLabels.append(label);
        _sliders.append(slider);
        _sendButtons.append(send);
    }
    _retranslate();
}

void ViewImage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void ViewImage::_retranslate()
{
    const auto& texts = l10n::AppL10n::of();
    _cameraLabel->setText(texts.viewImageCurrentSensor());
    for (int i = 0; i < _cameras.size(); ++i)
        _cameras[i]->setText(texts.factoryVisionSensor() + QString::number(i));
    // _showLights appends to _lightLabels and _sendButtons in step, so one index serves both.
    for (int row = 0; row < _lightLabels.size(); ++row) {
        _lightLabels[row]->setText(texts.viewImageLight() + QString::number(row));
        _sendButtons[row]->setText(texts.viewImageSend());
    }
}

}  // namespace client
