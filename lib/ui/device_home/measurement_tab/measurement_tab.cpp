/*
 * Builds the tab's widgets once and then reacts to its sources: a change of target or device state
 * relabels the start/stop button, a change of chart state feeds the data view, and a language
 * change redoes both and rebuilds the query row. Clicks leave through the caller's actions or the
 * transfer functions. `_shownHistory` records which history the view holds, so that _renderChart
 * can skip repeated work; code that needs a redraw regardless must clear it first.
 */
#include "ui/device_home/measurement_tab/measurement_tab.h"

#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "state/measurement_chart_bloc.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/device_home/measurement_tab/chart_by_type.h"
#include "ui/device_home/measurement_tab/chart_query_row.h"
#include "ui/device_home/measurement_tab/data_view.h"
#include "ui/device_home/transfer/measurement_export.h"
#include "ui/device_home/transfer/measurement_sync.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kOperationIcon = 18;

QToolButton* iconButton(QStyle::StandardPixmap icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(kOperationIcon, kOperationIcon));
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

MeasurementTab::MeasurementTab(AppServices& services, WyDeviceBloc& device, TargetBloc& targets,
                               MeasurementChartBloc& chart, MeasurementTabActions actions, QWidget* parent)
    : QWidget(parent), _services(services), _device(device), _targets(targets), _chart(chart),
      _actions(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    _dataView = new DataView(content);
    column->addWidget(_dataView);
    column->addWidget(_buildOperations(content));
    _queryRow = new ChartQueryRow(device.state().deviceId, targets, chart, services.clock(), content);
    column->addWidget(_queryRow);
    column->addStretch(1);
    // The content is handed over with its layout already set and filled, as QScrollArea requires;
    // it owns the content from here on.
    scroll->setWidget(content);

    connect(&_targets, &TargetBloc::stateChanged, this, [this] { _renderOperations(); });
    connect(&_device, &WyDeviceBloc::stateChanged, this, [this] { _renderOperations(); });
    connect(&_chart, &MeasurementChartBloc::stateChanged, this, [this] { _renderChart(); });
    // The signals report later changes only, so the present state is drawn once by hand. The
    // start/stop button has no text until this call.
    _renderOperations();
    _renderChart();
    l10n::onLanguageChange(this, [this] { _retranslate(); });

    const MeasurementChartState opened = _chart.state();
    // A query that already names a target, as when the tab is entered again, is left alone.
    if (opened.chartQuery.targetId())
        return;
    services.clock().schedule(kFirstTargetDelayMs, this, [this, query = opened.chartQuery] {
        // The targets are read when the timer fires, not when it is set, so a list that fills
        // during the delay still counts. With no target, an empty id or a closed chart holder,
        // nothing is sent.
        const TargetState& now = _targets.state();
        if (now.targets.isEmpty() || now.targets.first()->targetId.isEmpty() || _chart.isClosed())
            return;
        ChartQueryData1::Changes changes;
        changes.targetId = now.targets.first()->targetId;
        _chart.add(UpdateChartQuery{query.copyWith(changes), _device.state().deviceId});
    });
}

// Creates the four buttons whose pointers _renderOperations and _retranslate use without a check,
// so it must run before either of them.
QWidget* MeasurementTab::_buildOperations(QWidget* parent)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    _init = new QPushButton(t.mtInitialization(), row);
    _init->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 4px;"
                                        " padding: 4px 12px; }")
                             .arg(palette().color(QPalette::Highlight).name()));
    connect(_init, &QPushButton::clicked, this, [this] {
        if (_actions.onNavigate)
            _actions.onNavigate(QStringLiteral("targetManage"));
    });
    line->addWidget(_init);
    line->addSpacing(12);
    _startStop = new QPushButton(row);
    _startStop->setStyleSheet(QStringLiteral("QPushButton { background: rgba(33,150,243,40); border-radius: 4px;"
                                             " padding: 4px 12px; }"));
    connect(_startStop, &QPushButton::clicked, this, [this] {
        // The state is read at the click, so the panel gets the device as it is then, not as it
        // was when the button was made. An empty action makes the click do nothing.
        if (_actions.startMeasure)
            _actions.startMeasure(_device.state());
    });
    line->addWidget(_startStop);
    line->addStretch(1);
    _sync = iconButton(QStyle::SP_BrowserReload, t.mtSync(), row);
    connect(_sync, &QToolButton::clicked, this, &MeasurementTab::_syncData);
    line->addWidget(_sync);
    _export = iconButton(QStyle::SP_ArrowDown, t.mtExport(), row);
    connect(_export, &QToolButton::clicked, this, &MeasurementTab::_exportData);
    line->addWidget(_export);
    return row;
}

void MeasurementTab::_renderOperations()
{
    const WyDeviceState& state = _device.state();
    // No attributes yet count as not idle: the panel itself knows better.
    const bool idle = state.deviceAttribute && state.deviceAttribute->wyDeviceStatus == WyDeviceStatus::idle;
    // Without attributes `idle` is false and the button offers to stop; it offers to start only
    // once the device reports idle.
    _startStop->setText(idle ? l10n::AppL10n::of().mtStartMeasure() : l10n::AppL10n::of().mtStopMeasure());
}

void MeasurementTab::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _init->setText(t.mtInitialization());
    _sync->setToolTip(t.mtSync());
    _export->setToolTip(t.mtExport());
    _renderOperations();
    // The chart's titles and the query row's choices are made in the language of the moment.
    _shownHistory.reset();
    _renderChart();
    QWidget* holder = _queryRow->parentWidget();
    auto* fresh = new ChartQueryRow(_device.state().deviceId, _targets, _chart, _services.clock(), holder);
    // replaceWidget puts the new row in the old one's place and hands back the old layout item,
    // which the caller must delete. That item does not own its widget, so the old row is deleted
    // separately, and `_queryRow` moves to the new one.
    delete holder->layout()->replaceWidget(_queryRow, fresh);
    delete _queryRow;
    _queryRow = fresh;
}

void MeasurementTab::_renderChart()
{
    // While history is shown, a live reading changes nothing on screen: the rows are
    // derived again (a million of them, maybe) only when the query or the loaded rows
    // change.
    const MeasurementChartState& state = _chart.state();
    if (state.chartQuery.isRealtime()) {
        // Forgetting the history here matters on the way back: if the user goes from history to
        // live and returns to the same query and rows, a kept record would match and the live rows
        // would stay on screen.
        _shownHistory.reset();
    } else {
        // Both parts must match: rows can arrive later for an unchanged query, and a changed query
        // can meet the same rows.
        if (_shownHistory && _shownHistory->query == state.chartQuery && _shownHistory->rows == state.historyData)
            return;
        _shownHistory = ShownHistory{state.chartQuery, state.historyData};
    }
    _dataView->setInputs(buildChartByType(state, _services.clock().nowMs(), _chart));
}

void MeasurementTab::_exportData()
{
    showMeasurementExport(this, _services, _device, _targets);
}

void MeasurementTab::_syncData()
{
    openMeasurementSyncIfLocal(this, _services, _device, _targets);
}

}  // namespace client
