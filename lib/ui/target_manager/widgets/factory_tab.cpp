/*
 * Shows the factory calibration form and keeps it in step with the device bloc. User actions
 * become events added to the bloc, and _render redraws the form from each state it reports.
 * Distance and focal length are the exception: they stay as typed until the calibration values in
 * the state differ from those last filled in. Calibration results arrive on the message stream,
 * extend the history and make the bloc load the attributes again. Entering the mode first asks the
 * instrument for its model, and `_busy` holds the buttons until the answer is in.
 */
#include "ui/target_manager/widgets/factory_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "instrument/live/web_socket_message_stream.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/toast.h"
#include "view_models/factory_calibration_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kPrimary(0x46, 0x99, 0xFB);
const QColor kDanger(0xF5, 0x3F, 0x3F);
const QColor kWarning(0xFF, 0x98, 0x00);
const QColor kSuccess(0x4C, 0xAF, 0x50);
const QColor kLink(0x1E, 0x88, 0xE5);
constexpr int kIconSide = 18;
const QString kFullWidthColon = QStringLiteral("：");

// The result is in the time zone of the computer, not of the instrument.
QString localTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One arg() call fills both %1 places, so the text and the border share the ink; the disabled
// state has its own grey.
QString outlinedSheet(const QColor& ink)
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 4px;"
                          " padding: 8px 20px; } QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
        .arg(ink.name());
}

QLabel* newLabel(QWidget* parent, const QString& name = QString())
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps a string with angle brackets from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A caption above a field with its unit beside it.
QLineEdit* addNumberRow(QVBoxLayout* layout, QWidget* parent, QLabel*& caption, QLabel*& unit, const QString& name,
                        Qt::InputMethodHints hints)
{
    // Caption and unit go back through the reference parameters without text, because _retranslate
    // sets it and has to reach them again later.
    caption = newLabel(parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setInputMethodHints(hints);
    unit = newLabel(parent);
    // The unit keeps to one line and the field, with stretch 1, takes the remaining width.
    unit->setWordWrap(false);
    row->addWidget(field, 1);
    row->addWidget(unit);
    layout->addWidget(caption);
    layout->addLayout(row);
    return field;
}

}  // namespace

const QStringList& FactoryTab::boards()
{
    // The combo box is filled from this list, so an index in one is an index in the other; the
    // board handler and _render both count on that.
    static const QStringList kBoards{QStringLiteral("K6-FW8H360N2Q"), QStringLiteral("K6-FW8H480N2Q"),
                                     QStringLiteral("K6-FW8H600N2Q")};
    return kBoards;
}

FactoryTab::FactoryTab(AppServices& services, WyDeviceBloc& device, WebSocketMessageStream& messages, QWidget* parent)
    : QWidget(parent), _api(services.instrument()), _clock(services.clock()), _device(&device)
{
    setObjectName(QStringLiteral("factoryTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidget(_buildContent());
    layout->addWidget(_scroll);

    connect(_modeButton, &QPushButton::clicked, this, &FactoryTab::toggleMode);
    connect(_start, &QPushButton::clicked, this, &FactoryTab::askStart);
    connect(_historyLink, &QPushButton::clicked, this, [this] {
        _historyShown = !_historyShown;
        _retranslate();
        _renderHistory();
    });
    // idClicked comes from user clicks only, so the setChecked call in _renderCameras does not
    // send the selection back to the bloc.
    connect(_cameras, &QButtonGroup::idClicked, this, [this](int camera) {
        if (_device)
            _device->add(SelectedCameraId{camera});
    });
    // activated, too, is sent for a user's choice and not for setCurrentIndex, which keeps _render
    // from triggering an update.
    connect(_board, &QComboBox::activated, this, [this](int index) {
        if (!_device || !_device->state().isFactoryCalibrationMode || index < 0 || index >= boards().size())
            return;
        // Only the board is replaced; the other calibration values are carried over from the
        // state.
        _device->add(UpdateFactoryCalibration{_device->state().factoryCalibration->copyWith({.targetModel = boards()[index]})});
        // Redraws from the bloc's state, so the box ends up on the board the bloc holds rather
        // than on the one just clicked.
        _render(_device->state());
    });
    connect(&device, &WyDeviceBloc::stateChanged, this, &FactoryTab::_render);
    connect(&messages, &WebSocketMessageStream::messageAdded, this, &FactoryTab::_onMessage);

    // Filling the texts first sets `_remembered`, so the _render below finds nothing changed and
    // queues no second fill.
    _fillTexts(*device.state().factoryCalibration);
    _retranslate();
    _render(device.state());
}

FactoryTab::~FactoryTab()
{
    if (_dialog) {
        // Disconnected before closing, so that no signal sent by the closing dialog reaches a tab
        // that is being destroyed.
        _dialog->disconnect(this);
        _dialog->close();
    }
}

// Creates the widgets, most of them without text, and returns them without a parent; setWidget in
// the constructor gives the scroll area ownership. The connections there need the members set
// here, so this has to run first.
QWidget* FactoryTab::_buildContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("factoryTabContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    _modeButton = new QPushButton(content);
    _modeButton->setObjectName(QStringLiteral("factoryModeButton"));
    _modeButton->setCursor(Qt::PointingHandCursor);
    _modeButton->setMinimumHeight(36);
    layout->addWidget(_modeButton);

    _warning = newLabel(content, QStringLiteral("factoryWarning"));
    _warning->setStyleSheet(QStringLiteral("color: %1;").arg(kWarning.name()));
    layout->addWidget(_warning);

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("factoryStatusBox"));
    // The rule names the box because QLabel is a QFrame as well: a plain QFrame rule would draw
    // the border round each label inside.
    box->setStyleSheet(QStringLiteral("QFrame#factoryStatusBox { border: 1px solid palette(mid); border-radius: 6px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    boxLayout->setSpacing(6);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    _statusIcon = new QLabel(box);
    _statusIcon->setFixedSize(kIconSide, kIconSide);
    _status = newLabel(box, QStringLiteral("factoryStatus"));
    statusRow->addWidget(_statusIcon);
    statusRow->addWidget(_status, 1);
    boxLayout->addLayout(statusRow);
    _time = newLabel(box, QStringLiteral("factoryTime"));
    boxLayout->addWidget(_time);
    _historyLink = new QPushButton(box);
    _historyLink->setObjectName(QStringLiteral("factoryHistoryLink"));
    _historyLink->setFlat(true);
    _historyLink->setCursor(Qt::PointingHandCursor);
    _historyLink->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }").arg(kLink.name()));
    boxLayout->addWidget(_historyLink, 0, Qt::AlignLeft);
    // A widget of its own lets the history be hidden as one, and its layout holds nothing but
    // history lines, which _renderHistory relies on when it counts them.
    _historyBox = new QWidget(box);
    _historyLayout = new QVBoxLayout(_historyBox);
    _historyLayout->setContentsMargins(0, 0, 0, 0);
    _historyLayout->setSpacing(2);
    boxLayout->addWidget(_historyBox);
    layout->addWidget(box);

    _cameraRow = new QWidget(content);
    _cameraRow->setObjectName(QStringLiteral("factoryCameraRow"));
    auto* cameraLayout = new QHBoxLayout(_cameraRow);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    cameraLayout->setSpacing(12);
    _cameraLabel = newLabel(_cameraRow);
    _cameraLabel->setWordWrap(false);
    cameraLayout->addWidget(_cameraLabel);
    // This stretch has to stay the last item, as _renderCameras inserts its buttons just before
    // it.
    cameraLayout->addStretch(1);
    _cameras = new QButtonGroup(this);
    layout->addWidget(_cameraRow);

    _boardLabel = newLabel(content);
    _board = new QComboBox(content);
    _board->setObjectName(QStringLiteral("factoryBoardBox"));
    _board->addItems(boards());
    layout->addWidget(_boardLabel);
    layout->addWidget(_board);

    // The hints only suggest a layout to on-screen keyboards, with decimals here and digits alone
    // for the focal length; they do not limit what can be typed.
    _distance = addNumberRow(layout, content, _distanceLabel, _distanceUnit, QStringLiteral("factoryDistanceField"),
                             Qt::ImhFormattedNumbersOnly);
    _focalLength = addNumberRow(layout, content, _focalLengthLabel, _focalLengthUnit,
                                QStringLiteral("factoryFocalLengthField"), Qt::ImhDigitsOnly);

    _start = new QPushButton(content);
    _start->setObjectName(QStringLiteral("factoryStartButton"));
    _start->setProperty("kind", QStringLiteral("primary"));
    _start->setCursor(Qt::PointingHandCursor);
    _start->setMinimumHeight(40);
    _start->setIcon(glyphIcon(Glyph::play, kIconSide, Qt::white));
    layout->addWidget(_start);
    layout->addStretch(1);
    return content;
}

void FactoryTab::changeEvent(QEvent* event)
{
    // The fixed captions come from _retranslate and those that depend on the state from _render,
    // so a language change needs both.
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        if (_device)
            _render(_device->state());
    }
    QWidget::changeEvent(event);
}

void FactoryTab::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _warning->setText(t.factoryWarning());
    // This caption depends on `_historyShown`, which is why the link's click handler calls
    // _retranslate after turning it.
    _historyLink->setText(_historyShown ? t.factoryCollapseHistory() : t.factoryExpandHistory());
    _cameraLabel->setText(t.factoryVisionSensor());
    _boardLabel->setText(t.targetModel());
    _board->setPlaceholderText(t.selectTargetModelHint());
    _distanceLabel->setText(t.factoryDistance());
    _distanceUnit->setText(t.factoryDistanceUnit());
    _distance->setPlaceholderText(t.factoryDistanceHint());
    _focalLengthLabel->setText(t.factoryFocalLength());
    _focalLengthUnit->setText(t.factoryFocalLengthUnit());
    _focalLength->setPlaceholderText(t.factoryFocalLengthHint());
    _start->setText(t.factoryStart());
}

// Safe to repeat with the same state: plain properties are simply set again, while the style
// sheet, the icons and the camera buttons are touched only when what they show has changed.
void FactoryTab::_render(const WyDeviceState& state)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const bool mode = state.isFactoryCalibrationMode;
    const FactoryCalibration& calibration = *state.factoryCalibration;

    _modeButton->setText(mode ? t.factoryExitCalibration() : t.factoryEnterCalibration());
    // A style sheet re-polishes the button: set only when the mode turns.
    if (_shownMode != mode) {
        _shownMode = mode;
        const QColor modeInk = mode ? kDanger : kPrimary;
        _modeButton->setStyleSheet(outlinedSheet(modeInk));
        _modeButton->setIcon(QIcon(glyphPixmap(mode ? Glyph::lockClosed : Glyph::lockOpen, kIconSide, modeInk)));
    }
    _modeButton->setEnabled(!_busy);

    const bool calibrated = calibration.isCalibrated;
    if (_shownCalibrated != calibrated) {
        _shownCalibrated = calibrated;
        _statusIcon->setPixmap(calibrated ? glyphPixmap(Glyph::check, kIconSide, kSuccess)
                                          : glyphPixmap(Glyph::error, kIconSide, kWarning));
    }
    _status->setText(t.factoryStatus() + kFullWidthColon + (calibrated ? t.factoryCalibrated() : t.factoryUncalibrated()));
    // Set in either case, but the line is visible only once a calibration exists.
    _time->setText(t.factoryTime() + kFullWidthColon + localTime(calibration.ts));
    _time->setVisible(calibrated);

    // Until the attributes are loaded the model is empty, and the camera count is asked for that
    // empty text.
    const QString model = state.deviceAttribute ? state.deviceAttribute->model : QString();
    _renderCameras(DeviceSpec::getCameraCount(model), state.selectedCameraId);

    const qsizetype board = boards().indexOf(calibration.targetModel);
    {
        // Putting the state into the box is no user choice, so its signals are held back until the
        // block ends.
        const QSignalBlocker block(_board);
        _board->setCurrentIndex(board < 0 ? 0 : static_cast<int>(board));
    }
    _board->setEnabled(mode);
    // Read-only rather than disabled, so the values can still be selected and copied outside the
    // mode.
    _distance->setReadOnly(!mode);
    _focalLength->setReadOnly(!mode);
    _start->setVisible(mode);
    _start->setEnabled(!_busy);
    _renderHistory();

    // Compared with what was last filled in, not with the fields. If 10 was filled in and the user
    // has typed 12.5, states that still carry 10 leave the typed text alone; a new camera,
    // distance or focal length replaces it.
    const bool changed = !_remembered || _remembered->cameraId != calibration.cameraId ||
                         _remembered->actualMeasureDistance != calibration.actualMeasureDistance ||
                         _remembered->focalLength != calibration.focalLength;
    if (changed) {
        // After the redraw, as long as the tab exists.
        QTimer::singleShot(0, this, [this, calibration] { _fillTexts(calibration); });
    }
}

void FactoryTab::_renderCameras(int count, qint64 selected)
{
    // Buttons are rebuilt only for a new count; other redraws just move the check mark.
    if (count != _cameraCount) {
        _cameraCount = count;
        // buttons() returns a list by value, so removing from the group does not disturb the loop.
        for (QAbstractButton* old : _cameras->buttons()) {
            _cameras->removeButton(old);
            delete old;
        }
        auto* layout = static_cast<QHBoxLayout*>(_cameraRow->layout());
        // A single camera leaves nothing to choose, so no button is made and the row is hidden
        // below; two cameras give the ids 0 and 1.
        for (int camera = 0; count > 1 && camera < count; ++camera) {
            auto* radio = new QRadioButton(QString::number(camera), _cameraRow);
            radio->setObjectName(QStringLiteral("factoryCamera%1").arg(camera));
            _cameras->addButton(radio, camera);
            // With the label and the stretch the count is 2, so camera 0 goes in at index 1, and
            // camera 1 at index 2.
            layout->insertWidget(layout->count() - 1, radio);
        }
    }
    _cameraRow->setVisible(count > 1);
    // An id without a button gives null and leaves the check mark where it was.
    if (QAbstractButton* current = _cameras->button(static_cast<int>(selected)))
        current->setChecked(true);
}

// Brings the layout to one label per history entry, in the same order. Entries are appended, so
// lines already there are kept: with two lines and three entries only index 2 is built. This
// happens while the history is collapsed as well, so expanding it only has to show the box.
void FactoryTab::_renderHistory()
{
    _historyBox->setVisible(_historyShown);
    while (_historyLayout->count() > _history.size()) {
        QLayoutItem* item = _historyLayout->takeAt(_historyLayout->count() - 1);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = _historyLayout->count(); i < _history.size(); ++i) {
        const HistoryEntry& entry = _history[i];
        QLabel* line = newLabel(_historyBox, QStringLiteral("factoryHistoryLine"));
        line->setText(localTime(entry.ts) + QLatin1Char(' ') + (entry.success ? QStringLiteral("✓") : QStringLiteral("x")));
        line->setStyleSheet(QStringLiteral("color: %1;").arg((entry.success ? kSuccess : kDanger).name()));
        _historyLayout->addWidget(line);
    }
}

// Gives what the user can read: nothing while collapsed, even though the labels exist.
QStringList FactoryTab::historyLines() const
{
    QStringList lines;
    if (!_historyShown)
        return lines;
    for (int i = 0; i < _historyLayout->count(); ++i) {
        if (const auto* line = qobject_cast<QLabel*>(_historyLayout->itemAt(i)->widget()))
            lines << line->text();
    }
    return lines;
}

QList<QRadioButton*> FactoryTab::cameraButtons() const
{
    QList<QRadioButton*> out;
    // The cast holds because _renderCameras puts only radio buttons into the group.
    for (QAbstractButton* button : _cameras->buttons())
        out << static_cast<QRadioButton*>(button);
    return out;
}

void FactoryTab::_fillTexts(const FactoryCalibration& calibration)
{
    _distance->setText(calibrationDistanceText(calibration.actualMeasureDistance));
    _focalLength->setText(focalLengthText(calibration.focalLength));
    // Updated together with the fields, so that _render compares the next state with what they
    // were given.
    _remembered = calibration;
}

void FactoryTab::_onMessage(const WebSocketMessage& message)
{
    // The stream carries several kinds of message; get_if gives null for the others and they are
    // ignored.
    const auto* result = std::get_if<FactoryCalibrationMessage>(&message);
    if (!result)
        return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    showToast(this, result->status ? t.factoryResultSuccessful() : t.factoryResultFailed(), _clock,
              result->status ? ToastKind::success : ToastKind::failure);
    _history.append({result->ts, result->status});
    _renderHistory();
    // The status box is drawn from the bloc's state and not from this message, so the attributes
    // have to be loaded again for it to follow.
    if (_device)
        _device->add(LoadDeviceAttributes{});
}

// Leaving the mode is a single event, while entering waits for the instrument's answer in
// _enterMode. A click during that wait is ignored.
void FactoryTab::toggleMode()
{
    if (_busy || !_device)
        return;
    if (_device->state().isFactoryCalibrationMode) {
        _device->add(UpdateFactoryCalibrationMode{false});
        return;
    }
    _setBusy(true);
    launch(_enterMode(this, _api), QStringLiteral("factory calibration mode"));
}

// Works on a QPointer instead of members, because the tab may be closed while the request is under
// way. The client is taken by reference and has to outlive the request.
QCoro::Task<> FactoryTab::_enterMode(QPointer<FactoryTab> tab, WyApiClient& api)
{
    // Empty means the request failed, which ends quietly; a text that is empty or "Undefined"
    // means the instrument answered without a usable model, and only that shows a toast.
    std::optional<QString> model;
    try {
        const DeviceAttributes attributes = co_await api.getAttribute();
        model = attributes.client.model;
    } catch (const Cancelled&) {
        // Cancellation is passed on to the caller instead of being treated as a failed request.
        throw;
    } catch (const std::exception&) {
        // A failed request changes nothing; the client has logged it.
    }
    // Has to be the first step after the wait, before anything of the tab is touched.
    if (!tab)
        co_return;
    // Released ahead of the returns below, so the buttons work again after a failed request or a
    // missing model.
    tab->_setBusy(false);
    if (!model)
        co_return;
    if (model->isEmpty() || *model == QStringLiteral("Undefined")) {
        showToast(tab, l10n::AppL10n::of().factoryModelMissing(), tab->_clock, ToastKind::failure);
        co_return;
    }
    // Tested again, since the check in toggleMode was made before the wait.
    if (tab->_device)
        tab->_device->add(UpdateFactoryCalibrationMode{true});
}

std::optional<WyDeviceStatus> FactoryTab::_deviceStatus() const
{
    if (!_device || !_device->state().deviceAttribute)
        return std::nullopt;
    return _device->state().deviceAttribute->wyDeviceStatus;
}

// An empty text stands for both a missing bloc and attributes not loaded yet.
QString FactoryTab::_model() const
{
    if (!_device || !_device->state().deviceAttribute)
        return QString();
    return _device->state().deviceAttribute->model;
}

void FactoryTab::_setBusy(bool busy)
{
    _busy = busy;
    // Set here directly because turning busy changes no bloc state and so brings no redraw;
    // _render applies the same rule from `_busy`, so a redraw during the wait does not enable the
    // buttons.
    _modeButton->setEnabled(!busy);
    _start->setEnabled(!busy);
}

}  // namespace client
