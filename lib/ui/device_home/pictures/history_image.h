#pragma once

// The history-picture panel at the top of an instrument's picture page: the picture
// band, a row of controls (previous, date, time, next, frames, timestamp, request)
// and, on rotatable models, the cruise filter. The rules live in HistoryImageModel;
// this shows them and turns clicks into its calls.

#include "ui/device_home/device_scope.h"
#include "ui/device_home/pictures/history_image_model.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class CruisePointSelector;
class HistoryPictureArea;

class HistoryImage final : public QWidget {
    Q_OBJECT
public:
    // Over the page's scope and the run's services.
    explicit HistoryImage(DeviceScope scope, QWidget* parent = nullptr);
    explicit HistoryImage(HistoryImageModel::Links links, QWidget* parent = nullptr);

    [[nodiscard]] HistoryImageModel& model() const { return *_model; }
    [[nodiscard]] HistoryPictureArea* pictureArea() const { return _area; }
    [[nodiscard]] QToolButton* previousButton() const { return _previous; }
    [[nodiscard]] QPushButton* dateButton() const { return _date; }
    [[nodiscard]] QPushButton* timeButton() const { return _time; }
    [[nodiscard]] QToolButton* nextButton() const { return _next; }
    [[nodiscard]] QToolButton* framesButton() const { return _frames; }
    [[nodiscard]] QToolButton* timestampButton() const { return _timestamp; }
    [[nodiscard]] QToolButton* requestButton() const { return _request; }
    // Null unless the model is rotatable.
    [[nodiscard]] CruisePointSelector* cruiseFilter() const;

    void openDatePicker();
    void openTimePicker();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refreshControls();
    void _refreshCruiseFilter();

    HistoryImageModel::Links _links;
    HistoryImageModel* _model;
    HistoryPictureArea* _area;
    QToolButton* _previous;
    QPushButton* _date;
    QPushButton* _time;
    QToolButton* _next;
    QToolButton* _frames;
    QToolButton* _timestamp;
    QToolButton* _request;
    QLineEdit* _speed;  // the cruise filter's move speed; not shown
    QVBoxLayout* _column;
    QPointer<CruisePointSelector> _cruise;
};

}  // namespace client
