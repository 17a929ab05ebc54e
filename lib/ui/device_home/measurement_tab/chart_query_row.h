#pragma once

// The editor of the chart query under the measurement tab's operation row: chart
// type, metric group or target, live and history windows, the custom range, and the
// history aggregation. It keeps nothing: it redraws from the chart holder's query on
// every state, and each control builds a new query from the one current when it
// fires and sends it (onChange) as UpdateChartQuery.

#include "model/chart_query_data1.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

class Clock;
class MeasurementChartBloc;
class SelectableTag;
class TargetBloc;

class ChartQueryRow final : public QWidget {
    Q_OBJECT
public:
    ChartQueryRow(QString deviceId, TargetBloc& targetBloc, MeasurementChartBloc& chartBloc, Clock& clock,
                  QWidget* parent = nullptr);

    [[nodiscard]] const ChartQueryData1& query() const;
    void onChange(const ChartQueryData1& query);

    // The actions of the controls, for the query current now.
    void chooseWindow(bool realtime, std::optional<ChartQueryData1::Duration> duration);
    void applyStartTime(const QDateTime& start);
    void applyEndTime(const QDateTime& end);
    void pickStartTime();
    void pickEndTime();
    void pickTarget();

    [[nodiscard]] QComboBox* typeBox() const { return _type; }
    [[nodiscard]] QWidget* categoryRow() const { return _categoryRow; }
    [[nodiscard]] QComboBox* categoryBox() const { return _category; }
    [[nodiscard]] QWidget* targetRow() const { return _targetRow; }
    [[nodiscard]] QPushButton* targetField() const { return _target; }
    [[nodiscard]] const QList<SelectableTag*>& realtimeTags() const { return _realtimeTags; }
    [[nodiscard]] const QList<SelectableTag*>& historyTags() const { return _historyTags; }
    [[nodiscard]] QWidget* rangeRow() const { return _rangeRow; }
    [[nodiscard]] QPushButton* startField() const { return _start; }
    [[nodiscard]] QPushButton* endField() const { return _end; }
    [[nodiscard]] const QList<SelectableTag*>& filterTags() const { return _filterTags; }
    [[nodiscard]] QWidget* intervalRow() const { return _intervalRow; }
    [[nodiscard]] const QList<SelectableTag*>& intervalTags() const { return _intervalTags; }
    [[nodiscard]] QLineEdit* maxCountField() const { return _maxCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _refresh();
    void _elideTarget();
    void _maxCountEdited(const QString& text);

    QString _deviceId;
    TargetBloc& _targetBloc;
    MeasurementChartBloc& _chartBloc;
    Clock& _clock;

    QComboBox* _type;
    QWidget* _categoryRow;
    QComboBox* _category;
    std::optional<MeasurementType> _categoryType;  // the type the list was filled for
    QWidget* _targetRow;
    QPushButton* _target;
    QString _targetText;  // before the cut
    QList<SelectableTag*> _realtimeTags;
    QList<std::optional<ChartQueryData1::Duration>> _realtimeDurations;
    QList<SelectableTag*> _historyTags;
    QList<std::optional<ChartQueryData1::Duration>> _historyDurations;
    QWidget* _rangeRow;
    QPushButton* _start;
    QPushButton* _end;
    QList<SelectableTag*> _filterTags;
    QWidget* _intervalRow;
    QList<SelectableTag*> _intervalTags;
    QList<qint64> _intervals;
    QLineEdit* _maxCount;
};

}  // namespace client
