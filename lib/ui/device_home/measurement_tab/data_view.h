#pragma once

// A captioned panel showing time-stamped rows as a line chart with a legend or as a
// table, with a switch between the two and, for live data, a refresh. It is fed anew
// on every chart state (setInputs); its own state, the mode and the hidden series
// keys, stays until the view goes, so a key hidden once hides any later series with
// that key. Owns no data: the rows are shared copies of the caller's.

#include "ui/device_home/measurement_tab/data_view_inputs.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace client {

class ChartCanvas;
class DataTableModel;
class FlowLayout;

// A legend entry: a filled check box in the series colour and its label; a hidden
// series is faded and struck through.
class LegendEntry final : public QAbstractButton {
    Q_OBJECT
public:
    LegendEntry(const Field& field, bool shown, QWidget* parent = nullptr);

    [[nodiscard]] const QString& key() const { return _field.key; }
    [[nodiscard]] bool isShown() const { return _shown; }
    void setShown(bool shown);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Field _field;
    bool _shown;
};

class DataView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyHeight = 430;

    explicit DataView(QWidget* parent = nullptr);

    void setInputs(DataViewInputs inputs);

    [[nodiscard]] bool isTable() const { return _isTable; }
    [[nodiscard]] const QStringList& hiddenKeys() const { return _hiddenKeys; }
    // Shows the key's series again when hidden, hides it otherwise.
    void toggleKey(const QString& key);

    [[nodiscard]] QLabel* captionLabel() const { return _caption; }
    [[nodiscard]] QToolButton* refreshButton() const { return _refresh; }
    [[nodiscard]] QPushButton* modeButton() const { return _mode; }
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QList<LegendEntry*> legendEntries() const { return _entries; }
    // The chart mode's text in place of the chart; hidden while the chart shows.
    [[nodiscard]] QLabel* chartMessage() const { return _message; }
    [[nodiscard]] ChartCanvas* chart() const { return _canvas; }
    [[nodiscard]] QTableView* tableView() const { return _table; }
    [[nodiscard]] DataTableModel* tableModel() const { return _model; }
    [[nodiscard]] QWidget* tableEmpty() const { return _tableEmpty; }

private:
    void _toggleMode();
    void _render();
    void _renderLegend();
    void _renderChart();
    void _renderTable();

    DataViewInputs _inputs;
    bool _isTable = false;
    // The mode the button's icon shows; icons are looked up only when it changes.
    std::optional<bool> _iconIsTable;
    QStringList _hiddenKeys;

    QLabel* _caption;
    QToolButton* _refresh;
    QPushButton* _mode;
    QStackedWidget* _body;
    QLabel* _title;
    FlowLayout* _legend;
    QList<LegendEntry*> _entries;
    QStackedWidget* _chartStack;
    QLabel* _message;
    ChartCanvas* _canvas;
    QWidget* _tablePage;
    QTableView* _table;
    DataTableModel* _model;
    QWidget* _tableEmpty;
};

}  // namespace client
