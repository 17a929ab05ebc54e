/*
 * Lays out the picture area above a centred row of controls and connects them to a
 * HistoryImageModel that it owns as a child. Clicks go down as model calls, and the model's
 * signals come back: selectionChanged rewrites the date, time and icons, while sourcesChanged
 * decides whether the cruise filter exists. The pickers and the cruise filter answer through
 * callbacks that hold a guarded pointer to the model.
 */
#include "ui/device_home/pictures/history_image.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/cruise_point_selector.h"
#include "ui/components/glyph_icon.h"
#include "ui/device_home/pictures/history_picture_area.h"
#include "ui/device_home/pictures/shot_date_picker.h"
#include "ui/components/column_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kIconSize = 22;
const QColor kInk(0x42, 0x42, 0x42);
const QColor kStrongBlue(0x19, 0x76, 0xD2);
const QColor kLightBlue(0x90, 0xCA, 0xF9);

QToolButton* iconButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    return button;
}

QPushButton* textButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    return button;
}

}  // namespace

// The initializers follow the member order of Links. The asset root is left out, so it keeps its
// default, the Qt resource root.
HistoryImage::HistoryImage(DeviceScope scope, QWidget* parent)
    : HistoryImage(HistoryImageModel::Links{scope.connection.messageStream(), scope.device, scope.targets,
                                            scope.services.instrument(), scope.services.pictureWriter(),
                                            scope.services.clock()},
                   parent)
{
}

// The links are kept here as well as in the model, because the cruise filter is built from them
// later, perhaps long after construction.
HistoryImage::HistoryImage(HistoryImageModel::Links links, QWidget* parent)
    : QWidget(parent), _links(links), _model(new HistoryImageModel(links, this))
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(8);
    _area = new HistoryPictureArea(*_model, this);
    _column->addWidget(_area);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    _previous = iconButton(this, "historyPrevious");
    _previous->setIcon(glyphIcon(Glyph::back, kIconSize, kInk));
    _date = textButton(this, "historyDate");
    _time = textButton(this, "historyTime");
    _next = iconButton(this, "historyNext");
    _next->setIcon(glyphIcon(Glyph::chevronRight, kIconSize, kInk));
    _frames = iconButton(this, "historyFrames");
    _timestamp = iconButton(this, "historyTimestamp");
    _request = iconButton(this, "historyRequest");
    _request->setIcon(glyphIcon(Glyph::camera, kIconSize, kInk));
    row->addStretch(1);
    row->addWidget(_previous);
    row->addWidget(_date);
    row->addSpacing(24);
    row->addWidget(_time);
    row->addWidget(_next);
    row->addSpacing(12);
    row->addWidget(_frames);
    row->addWidget(_timestamp);
    row->addWidget(_request);
    row->addStretch(1);
    _column->addLayout(row);

    // Created up front because every cruise filter built later is given this same field. It is in
    // no layout, and its text stays 20 unless something changes it through the pointer.
    _speed = new QLineEdit(QStringLiteral("20"), this);
    _speed->hide();

    connect(_previous, &QToolButton::clicked, this,
            [this] { launch(_model->stepPrevious(), QStringLiteral("HistoryImage.previous")); });
    connect(_next, &QToolButton::clicked, this,
            [this] { launch(_model->stepNext(), QStringLiteral("HistoryImage.next")); });
    connect(_date, &QPushButton::clicked, this, &HistoryImage::openDatePicker);
    connect(_time, &QPushButton::clicked, this, &HistoryImage::openTimePicker);
    connect(_frames, &QToolButton::clicked, _model, &HistoryImageModel::toggleTargets);
    connect(_timestamp, &QToolButton::clicked, _model, &HistoryImageModel::toggleTimestamp);
    connect(_request, &QToolButton::clicked, _model, &HistoryImageModel::requestImage);
    // Also runs when the cruise filter itself caused the change. The comparison then finds equal
    // values and writes nothing back, which keeps the filter and the model from calling each other
    // in turn.
    connect(_model, &HistoryImageModel::selectionChanged, this, [this] {
        _refreshControls();
        if (_cruise && _cruise->value() != _model->cruiseSelection())
            _cruise->setValue(_model->cruiseSelection());
    });
    connect(_model, &HistoryImageModel::sourcesChanged, this, &HistoryImage::_refreshCruiseFilter);

    _refreshControls();
    _refreshCruiseFilter();
    // Started last, so that whatever the first load signals finds the controls built and the slots
    // connected.
    _model->start();
}

CruisePointSelector* HistoryImage::cruiseFilter() const
{
    return _cruise.data();
}

void HistoryImage::openDatePicker()
{
    // A day picked after the model has been deleted is ignored, because the guarded pointer is
    // null by then.
    const QPointer<HistoryImageModel> model(_model);
    showShotDatePicker(this, _model->shotTimes(_model->selectedCamera()), _model->selectedTime().date(),
                       [model](QDate day) {
                           if (model)
                               model->pickDay(day);
                       });
}

void HistoryImage::openTimePicker()
{
    // A copy of the day's shots, which the callback keeps too. Pictures received while the picker
    // is open can change the model's list, but a row must still mean the time that was shown in
    // it.
    const ShotTimes entries = shotsOfDay(_model->shotTimes(_model->selectedCamera()), _model->selectedTime().date());
    QStringList texts;
    for (const qint64 ms : entries)
        texts << QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("HH:mm:ss"));
    // With shots at 08:00:00 and 09:30:00 and a selected time of 08:15:00, row 1 is preselected:
    // the first shot at or after that time. On a day without shots the index is negative.
    const int preselected = static_cast<int>(shotIndexFor(entries, _model->selectedMs()));
    const QPointer<HistoryImageModel> model(_model);
    const QList<QStringList> columns{texts};
    const QList<int> rows{preselected};
    showColumnPicker(this, l10n::AppL10n::of().historySelectTime(), columns, rows,
                     [model, entries](const QList<int>& chosen) {
                         // An empty answer becomes row -1, and the range check below then leaves
                         // the selected time alone.
                         const int row = chosen.value(0, -1);
                         if (model && row >= 0 && row < static_cast<int>(entries.size()))
                             model->setDateTime(entries[static_cast<size_t>(row)]);
                         return true;
                     });
}

void HistoryImage::changeEvent(QEvent* event)
{
    // The tooltips are plain strings fetched once, so they must be fetched again when the language
    // changes.
    if (event->type() == QEvent::LanguageChange)
        _refreshControls();
    QWidget::changeEvent(event);
}

void HistoryImage::_refreshControls()
{
    const auto& texts = l10n::AppL10n::of();
    const QDateTime time = _model->selectedTime();
    const QDate day = time.date();
    // Month and day are padded to two digits, so 7 March 2024 reads 2024/03/07. The picker needs
    // no such text, as it is given the date itself.
    _date->setText(QStringLiteral("%1/%2/%3")
                       .arg(day.year())
                       .arg(day.month(), 2, 10, QLatin1Char('0'))
                       .arg(day.day(), 2, 10, QLatin1Char('0')));
    _time->setText(time.toString(QStringLiteral("HH:mm:ss")));
    const bool frames = _model->showTargets();
    _frames->setIcon(glyphIcon(frames ? Glyph::eye : Glyph::eyeOff, kIconSize, kInk));
    _frames->setToolTip(frames ? texts.roiHideTarget() : texts.roiShowTarget());
    // The two switches show their state differently: frames change glyph and tooltip, while the
    // timestamp changes only its colour, strong blue for on and light blue for off.
    _timestamp->setIcon(glyphIcon(Glyph::clock, kIconSize, _model->showTimestamp() ? kStrongBlue : kLightBlue));
    _timestamp->setToolTip(texts.roiShowTimestamp());
    _request->setToolTip(texts.roiRequestImage());
}

void HistoryImage::_refreshCruiseFilter()
{
    // Made once the model is known to turn; the card keeps its own paths between.
    const bool rotatable = _model->isRotatableModel();
    // Runs on every source change, so the usual case is to do nothing. When the model stops being
    // rotatable the filter is deleted, which also clears the QPointer, so a later rotatable model
    // gets a new one. Deleting a null pointer has no effect.
    if (!rotatable || _cruise) {
        if (!rotatable)
            delete _cruise.data();
        return;
    }
    const QPointer<HistoryImageModel> model(_model);
    // The lambdas below capture the client this reference names, not a local object, so they stay
    // valid after this method returns for as long as the client lives.
    WyApiClient& api = _links.api;
    // Starts from the model's selection, so a filter that is deleted and built again takes up the
    // choice held there.
    CruisePointSelector::Config config{
        _model->cruiseSelection(),
        [model](const CruiseSelectionValue& value) {
            if (model)
                model->setCruiseSelection(value);
        },
        _speed,
        _model->availableMotors(),
        [model, &api](bool ok) -> QCoro::Task<> {
            // Nothing is requested when ok is false or the model is gone. The camera is read at
            // this moment, so it is the one selected now and not when the filter was built.
            if (ok && model)
                co_await getLatestPicture(api, static_cast<int>(model->selectedCamera()));
        },
    };
    // Here the selector names the camera itself, and the request is launched without anyone
    // awaiting it.
    CruisePointSelector::Sources sources{_links.targets, _links.device, api, _links.clock, [&api](qint64 cameraId) {
                                             launch(getLatestPicture(api, static_cast<int>(cameraId)),
                                                    QStringLiteral("getLatestPicture"));
                                         }};
    _cruise = new CruisePointSelector(std::move(config), std::move(sources), this);
    // Appended to the column, so the filter sits below the row of controls whenever it is created.
    _column->addWidget(_cruise);
}

}  // namespace client
