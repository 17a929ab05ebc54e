/*
 * Shows a project's monitoring data as a chart above a panel of query choices, and exports the
 * loaded data as CSV. The engine holds the query state: taps start coroutines that open a sheet or
 * call the engine, and its changed signal leads back to _render(), which sets the widgets from
 * that state. Widgets therefore hold no choice of their own, and a click that the engine does not
 * take up is undone by the next _render(). Coroutines that wait for a sheet check that the page
 * still exists before they touch it again.
 */
#include "ui/pages/project/point_detail_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/pages/project/point_detail_chart.h"
#include "ui/pages/project/point_detail_sheets.h"
#include "view_models/office/point_detail_engine.h"
#include "view_models/office/telemetry_csv.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantMap>

namespace client {

namespace {

// Shared by the chart, the placeholder and the loading view, so all three take the same height at
// the top of the page.
constexpr int kChartHeight = 400;

// The order here is the order of the radio buttons. The constructor, _render() and _retranslate()
// all pair button i with entry i, so they must read this one list.
const QList<RealtimeMode>& realtimeModes()
{
    static const QList<RealtimeMode> modes{RealtimeMode::latest, RealtimeMode::last1Min, RealtimeMode::last3Min};
    return modes;
}

// A row that runs its action on a tap anywhere: grey label, value right-aligned and
// cut with an ellipsis, chevron.
QPushButton* infoRow(QLabel*& label, QLabel*& value, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setMinimumHeight(36);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    label = new QLabel(row);
    label->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
    value = new QLabel(row);
    // Names come from data, so markup characters in them are shown as they are instead of being
    // read as rich text.
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignores the text's own width, so a long list of points cannot push the row wider than the
    // page.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* chevron = new QLabel(QStringLiteral("›"), row);
    // The labels cover the button, so they let mouse events through; otherwise a tap on the text
    // might not reach the row's click handler.
    for (QLabel* l : {label, value, chevron})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    layout->addWidget(value, 1);
    layout->addWidget(chevron);
    return row;
}

// A label with its options at the right.
QWidget* radioRow(QLabel*& label, QList<QRadioButton*>& options, int count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(12);
    label = new QLabel(row);
    label->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
    layout->addWidget(label);
    layout->addStretch();
    for (int i = 0; i < count; ++i) {
        auto* option = new QRadioButton(row);
        // The choice spans several rows, and Qt's own exclusivity works only among siblings of one
        // parent. It would also refuse to uncheck a row's last checked button, which _render()
        // must do when the choice moves to another row.
        option->setAutoExclusive(false);
        layout->addWidget(option);
        options << option;
    }
    return row;
}

}  // namespace

// Builds all widgets, then connects them, fills in the texts and renders once, and only then
// starts loading points. The load comes last because the engine's changed signal runs _render(),
// which uses nearly every widget made here.
PointDetailPage::PointDetailPage(AppServices& services, ProjectInfo project, std::optional<QStringList> preselected,
                                 QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    _engine = new PointDetailEngine(services.cloud(), services.clock(), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    outer->addWidget(_bar);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);

    // Holds three views of which one shows at a time: the placeholder text, the spinner, and the
    // chart with its legend and notes. _render() picks one, and placeholderText(), showsLoading()
    // and showsChart() read the pick back.
    _top = new QStackedWidget(body);
    _placeholder = new QLabel(_top);
    _placeholder->setAlignment(Qt::AlignCenter);
    _placeholder->setFixedHeight(kChartHeight);
    _top->addWidget(_placeholder);
    _loading = new QWidget(_top);
    _loading->setFixedHeight(kChartHeight);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new Spinner(32, QColor(0x16, 0x77, 0xff), 3, &services.clock(), _loading), 0,
                             Qt::AlignCenter);
    _top->addWidget(_loading);
    _chartBlock = new QWidget(_top);
    auto* chartColumn = new QVBoxLayout(_chartBlock);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    _chart = new PointDetailChart(_chartBlock);
    _chart->setFixedHeight(kChartHeight);
    chartColumn->addWidget(_chart);
    _legend = new QWidget(_chartBlock);
    _legendFlow = new FlowLayout(_legend, 12);
    chartColumn->addWidget(_legend);
    _metricLine = new QLabel(_chartBlock);
    _metricLine->setTextFormat(Qt::PlainText);
    chartColumn->addWidget(_metricLine);
    _capped = new QLabel(_chartBlock);
    _capped->setWordWrap(true);
    _capped->setStyleSheet(QStringLiteral("color: #e6a23c;"));
    chartColumn->addWidget(_capped);
    _top->addWidget(_chartBlock);
    column->addWidget(_top);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 8, 0, 0);
    _tableTitle = new QLabel(body);
    _tableTitle->setStyleSheet(QStringLiteral("color: #00A870; font-size: 16px; font-weight: bold;"));
    _aggregation = new QPushButton(body);
    _download = new QPushButton(body);
    header->addWidget(glyphLabel(Glyph::gauge, 18, QColor(0x00, 0xA8, 0x70), body));
    header->addWidget(_tableTitle);
    header->addStretch();
    header->addWidget(_aggregation);
    header->addWidget(_download);
    column->addLayout(header);

    auto* panel = new QWidget(body);
    panel->setObjectName(QStringLiteral("queryPanel"));
    // The selector names the panel itself, so the background and the rounded corners are not
    // passed on to the rows and buttons inside it.
    panel->setStyleSheet(QStringLiteral("#queryPanel { background: #f5f6f8; border-radius: 8px; }"));
    auto* rows = new QVBoxLayout(panel);
    _pointRow = infoRow(_pointLabel, _pointValue, panel);
    _metricRow = infoRow(_metricLabel, _metricValue, panel);
    rows->addWidget(_pointRow);
    rows->addWidget(_metricRow);
    rows->addWidget(radioRow(_realtimeLabel, _realtime, static_cast<int>(realtimeModes().size()), panel));
    rows->addWidget(radioRow(_historyLabel, _history, static_cast<int>(historyPresets().size()), panel));
    auto* customRow = new QHBoxLayout;
    customRow->setContentsMargins(8, 0, 8, 0);
    customRow->addStretch();
    _custom = new QRadioButton(panel);
    _custom->setAutoExclusive(false);
    _startDate = new QPushButton(panel);
    _endDate = new QPushButton(panel);
    customRow->addWidget(_custom);
    customRow->addWidget(_startDate);
    customRow->addWidget(new QLabel(QStringLiteral("-"), panel));
    customRow->addWidget(_endDate);
    rows->addLayout(customRow);
    column->addWidget(panel);
    column->addStretch();
    scroll->setWidget(body);

    connect(_engine, &PointDetailEngine::changed, this, [this] { _render(); });
    connect(_engine, &PointDetailEngine::toastRequested, this, [this](const QString& text) { _toast(text); });
    connect(_pointRow, &QPushButton::clicked, this, [this] { launch(showPointPicker(), QStringLiteral("point picker")); });
    connect(_metricRow, &QPushButton::clicked, this,
            [this] { launch(showMetricPicker(), QStringLiteral("metric picker")); });
    connect(_aggregation, &QPushButton::clicked, this,
            [this] { launch(showAggregation(), QStringLiteral("aggregation")); });
    connect(_download, &QPushButton::clicked, this, [this] { launch(handleDownload(), QStringLiteral("download")); });
    for (qsizetype i = 0; i < _realtime.size(); ++i) {
        // Copied for the lambda, which runs long after the loop has ended.
        const RealtimeMode mode = realtimeModes()[i];
        connect(_realtime[i], &QRadioButton::clicked, this, [this, mode] {
            launch(_engine->chooseRealtimeMode(mode), QStringLiteral("realtime window"));
            // A click has already toggled the button by itself: a second click on the checked one
            // would leave it unchecked. Rendering at once puts every radio button back to what the
            // engine holds, even if the engine reports no change.
            _render();
        });
    }
    for (qsizetype i = 0; i < _history.size(); ++i) {
        const QString preset = historyPresets()[i];
        connect(_history[i], &QRadioButton::clicked, this, [this, preset] {
            launch(_engine->chooseHistoryPreset(preset), QStringLiteral("history preset"));
            _render();
        });
    }
    // Takes the range the engine already holds; the two date buttons beside it change that range
    // through pickDate().
    connect(_custom, &QRadioButton::clicked, this, [this] {
        launch(_engine->chooseCustomRange(), QStringLiteral("custom range"));
        _render();
    });
    connect(_startDate, &QPushButton::clicked, this, [this] { launch(pickDate(true), QStringLiteral("start date")); });
    connect(_endDate, &QPushButton::clicked, this, [this] { launch(pickDate(false), QStringLiteral("end date")); });

    _retranslate();
    _render();
    launch(_engine->reloadMonitoringPoints(_project.id, std::move(preselected)), QStringLiteral("monitoring points"));
}

PointDetailPage::~PointDetailPage()
{
    // The engine is a child object and is deleted only after this body has run, so it can still be
    // called here.
    _engine->close();
}

QString PointDetailPage::placeholderText() const
{
    return _top->currentWidget() == _placeholder ? _placeholder->text() : QString();
}

bool PointDetailPage::showsLoading() const
{
    return _top->currentWidget() == _loading;
}

bool PointDetailPage::showsChart() const
{
    return _top->currentWidget() == _chartBlock;
}

QString PointDetailPage::pointRowValue() const
{
    return _pointValue->text();
}

QString PointDetailPage::metricRowValue() const
{
    return _metricValue->text();
}

QList<std::pair<QColor, QString>> PointDetailPage::legendItems() const
{
    // Reads the legend back from the properties that _renderLegend() puts on each item. The
    // caption has no "key" property and is passed over, and the labels inside an item are not
    // direct children.
    QList<std::pair<QColor, QString>> out;
    for (QWidget* item : _legend->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!item->property("key").isValid())
            continue;
        out.append({item->property("swatch").value<QColor>(), item->property("key").toString()});
    }
    return out;
}

// Brings the whole page in line with the engine and can be called at any time. The upper part
// picks the view for the stack; the lower part sets the rows, radio buttons and dates in every
// case. When the chart is shown, setData() also drops the sample selected by hovering.
void PointDetailPage::_render()
{
    const auto& t = l10n::AppL10n::of();
    const PointDetailEngine& e = *_engine;
    // Trimmed, so a metric made only of spaces counts as none chosen.
    const auto metric = e.metric() ? e.metric()->trimmed() : QString();
    const bool anySample = std::any_of(e.seriesData().begin(), e.seriesData().end(),
                                       [](const auto& s) { return !s.second.isEmpty(); });
    // The order of the tests matters: a missing point or metric is asked for even while data is
    // loading, and "no data" appears only once loading is over.
    if (e.selectedPoints().isEmpty()) {
        _placeholder->setText(t.selectMonitoringPoints());
        _top->setCurrentWidget(_placeholder);
    } else if (metric.isEmpty()) {
        _placeholder->setText(t.selectMonitoringMetric());
        _top->setCurrentWidget(_placeholder);
    } else if (e.isLoadingTelemetry()) {
        _top->setCurrentWidget(_loading);
    } else if (!anySample) {
        _placeholder->setText(t.pointNoData());
        _top->setCurrentWidget(_placeholder);
    } else {
        // Colours follow the shown points in selection order, so a line and its
        // legend swatch always agree.
        QList<PointDetailChart::Line> lines;
        QList<std::pair<QColor, QString>> legend;
        for (const MonitoringPoint& point : e.selectedPoints()) {
            const auto series = std::find_if(e.seriesData().begin(), e.seriesData().end(),
                                             [&point](const auto& s) { return s.first == point.id.id(); });
            // A point without samples gets no line, no legend entry and no colour. With A empty
            // and B and C filled, B takes colour 0 and C colour 1.
            if (series == e.seriesData().end() || series->second.isEmpty())
                continue;
            const QColor color = colorAt(static_cast<int>(lines.size()));
            QList<TelemetryPoint> samples = series->second;
            // The chart searches the samples by halves and needs them ascending by time. The sort
            // works on a copy, so the engine's order stays as it was, and samples with equal times
            // keep their order.
            std::stable_sort(samples.begin(), samples.end(),
                             [](const TelemetryPoint& a, const TelemetryPoint& b) { return a.ts < b.ts; });
            const QString key = e.uniqueKeyOf(point);
            lines.append({key, color, std::move(samples)});
            legend.append({color, key});
        }
        // Clock times tell samples apart only within a day, so a history query that runs longer
        // gets month and day labels instead.
        const bool timeOfDay =
            e.viewMode() == DataViewMode::realtime || (e.lastQuery() && e.lastQuery()->isWithinOneDay());
        std::optional<std::pair<qint64, qint64>> span;
        // A history chart covers the queried period even where samples fill only part of it; a
        // realtime chart fits its samples.
        if (e.viewMode() == DataViewMode::history && e.lastQuery())
            span = std::pair(e.lastQuery()->startTs, e.lastQuery()->endTs);
        _chart->setData(std::move(lines), timeOfDay, metric, span);
        _renderLegend(legend);
        _metricLine->setText(t.currentMetricLine(metric));
        _capped->setVisible(!e.cappedPoints().isEmpty());
        _capped->setText(t.samplesCapped(kHistoryLimit));
        _top->setCurrentWidget(_chartBlock);
    }

    _pointValue->setText(selectedPointsText(e.selectedPoints()));
    _metricValue->setText(e.metric() ? *e.metric() : t.pleaseSelect());
    const bool realtime = e.viewMode() == DataViewMode::realtime;
    // The realtime, preset and custom buttons act as one group: in realtime mode all history
    // buttons are unchecked, and the other way round. setChecked() does not emit clicked, so this
    // loop cannot start another query.
    for (qsizetype i = 0; i < _realtime.size(); ++i)
        _realtime[i]->setChecked(realtime && e.realtimeMode() == realtimeModes()[i]);
    for (qsizetype i = 0; i < _history.size(); ++i)
        _history[i]->setChecked(!realtime && e.historyPreset() == historyPresets()[i]);
    _custom->setChecked(!realtime && e.historyPreset() == QLatin1String("custom"));
    _startDate->setText(QLocale().toString(e.customRange().start.date(), QStringLiteral("yyyy-MM-dd")));
    _endDate->setText(QLocale().toString(e.customRange().end.date(), QStringLiteral("yyyy-MM-dd")));
}

void PointDetailPage::_renderLegend(const QList<std::pair<QColor, QString>>& items)
{
    // Only direct children are listed, because deleting an item also deletes the labels inside it,
    // and a deeper list would still hold those pointers. They are deleted at once rather than
    // later, so legendItems() cannot find old entries next to the new ones.
    for (QWidget* old : _legend->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto* caption = new QLabel(l10n::AppL10n::of().chartPointAxis() + QLatin1Char(':'), _legend);
    caption->setStyleSheet(QStringLiteral("color: #8c8c8c;"));
    _legendFlow->addWidget(caption);
    for (const auto& [color, key] : items) {
        auto* item = new QWidget(_legend);
        // The properties are what legendItems() reads; the labels below are only for show.
        item->setProperty("swatch", color);
        item->setProperty("key", key);
        auto* layout = new QHBoxLayout(item);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* swatch = new QLabel(item);
        swatch->setFixedSize(10, 10);
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
        auto* text = new QLabel(key, item);
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(swatch);
        layout->addWidget(text);
        _legendFlow->addWidget(item);
    }
}

QCoro::Task<> PointDetailPage::showPointPicker()
{
    const auto& t = l10n::AppL10n::of();
    // Tested before the empty check, since the list may be empty just because it is still loading.
    if (_engine->isLoadingPoints()) {
        _toast(t.loadingMonitoringPoints());
        co_return;
    }
    if (_engine->points().isEmpty()) {
        _toast(t.noMonitoringPoints());
        co_return;
    }
    // The sheet starts from the present selection, passed as ids. The engine's selection changes
    // only when confirmPoints() is called after the sheet closes.
    QSet<QString> pending;
    for (const MonitoringPoint& p : _engine->selectedPoints())
        pending.insert(p.id.id());
    // Made before the wait and tested after it: the page can be destroyed while the sheet is open,
    // and then _engine must not be touched.
    const LifeGuard guard(this);
    auto* sheet = new PointPickerSheet(_engine->points(), pending);
    const QVariant answer = co_await dialogsFor(this).openSheet(this, sheet, 0.8);
    if (!guard || !answer.isValid())
        co_return;
    // A valid answer with no ids goes on as an empty set, unlike an invalid answer, which leaves
    // the selection alone.
    const QStringList ids = answer.toStringList();
    co_await _engine->confirmPoints(QSet<QString>(ids.begin(), ids.end()));
}

// Offers the engine's metrics in a wheel and passes the chosen name on. The row that comes back is
// an index into the sorted copy made here, so the same list must serve for the options and for the
// lookup.
QCoro::Task<> PointDetailPage::showMetricPicker()
{
    const auto& t = l10n::AppL10n::of();
    if (_engine->selectedPoints().isEmpty()) {
        _toast(t.selectPointFirst());
        co_return;
    }
    QStringList metrics = _engine->getAvailableMetrics();
    // Sorts without regard to case: "Temp", "alarm", "pH" becomes "alarm", "pH", "Temp". Names
    // that differ only in case keep the engine's order.
    std::stable_sort(metrics.begin(), metrics.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    if (metrics.isEmpty()) {
        _toast(t.noAvailableMetrics());
        co_return;
    }
    WheelRequest request;
    request.title = t.selectMonitoringMetricTitle();
    request.options = metrics;
    // indexOf() gives -1 for a metric that is not in the list, and the wheel then starts at row 0.
    request.startRow = _engine->metric() ? std::max<int>(0, static_cast<int>(metrics.indexOf(*_engine->metric()))) : 0;
    const LifeGuard guard(this);
    const auto row = co_await dialogsFor(this).pickRow(this, request);
    if (!guard || !row)
        co_return;
    // Stays empty if the row lies outside the list, and confirmMetric() is still called with that
    // empty choice. Closing without a row has already returned above.
    std::optional<QString> chosen;
    if (*row >= 0 && *row < metrics.size())
        chosen = metrics[*row];
    co_await _engine->confirmMetric(chosen);
}

QCoro::Task<> PointDetailPage::showAggregation()
{
    // Aggregation applies to history queries only, so in realtime mode the sheet is not opened.
    if (_engine->viewMode() == DataViewMode::realtime) {
        _toast(l10n::AppL10n::of().realtimeNoAggregation());
        co_return;
    }
    const LifeGuard guard(this);
    auto* sheet = new AggregationSheet(_engine->aggregationType(), _engine->aggregationHours());
    const QVariant answer = co_await dialogsFor(this).openSheet(this, sheet, 0.8);
    if (!guard || !answer.isValid())
        co_return;
    const QVariantMap map = answer.toMap();
    // A missing or unreadable entry reads as 0, for the type as well as for the hours below.
    const int type = map.value(QStringLiteral("type")).toInt();
    // Keeps the cast below within 0 to AggregationType::min. An enumerator placed after min would
    // be turned away here until this bound is moved.
    if (type < 0 || type > static_cast<int>(AggregationType::min))
        co_return;
    co_await _engine->confirmAggregation(static_cast<AggregationType>(type),
                                         map.value(QStringLiteral("hours")).toLongLong());
}

// Serves both date buttons; isStart selects the title, the day shown first and the end of the
// range that pickCustomDay() changes.
QCoro::Task<> PointDetailPage::pickDate(bool isStart)
{
    const auto& t = l10n::AppL10n::of();
    // A reference into the engine, so it is read only before the wait, when the page is known to
    // exist.
    const CustomRange& range = _engine->customRange();
    const LifeGuard guard(this);
    auto* sheet = new DatePickSheet(isStart ? t.selectStartDate() : t.selectEndDate(),
                                    (isStart ? range.start : range.end).date());
    const QVariant answer = co_await dialogsFor(this).openSheet(this, sheet, 0.8);
    // An answer that is no date, or an invalid one, leaves the range as it was.
    if (!guard || !answer.canConvert<QDate>() || !answer.toDate().isValid())
        co_return;
    co_await _engine->pickCustomDay(answer.toDate(), isStart);
}

// Exports what is already loaded and starts no query. There is no co_await in it, so it runs from
// start to end in one go and needs no LifeGuard; the CSV is built and saved within that same call.
QCoro::Task<> PointDetailPage::handleDownload()
{
    const auto& t = l10n::AppL10n::of();
    // While a query runs, the engine's series may not yet match the choices on the page, so the
    // export is put off.
    if (_engine->isLoadingTelemetry()) {
        _toast(t.dataLoadingWait());
        co_return;
    }
    // Trimmed as in _render(), so the export asks for a metric in the same cases as the chart
    // does.
    const QString metric = _engine->metric() ? _engine->metric()->trimmed() : QString();
    if (metric.isEmpty()) {
        _toast(t.selectMonitoringMetric());
        co_return;
    }
    CsvBuildRequest build;
    build.rows = telemetryCsvRows(_engine->seriesData(), metric);
    // Stops before the "exporting" toast and before saving, so an export without rows writes no
    // file.
    if (build.rows.isEmpty()) {
        _toast(t.noDownloadableData());
        co_return;
    }
    _toast(t.exportingData());
    CsvSaveRequest save;
    save.documentsRoot = _services.roots().documents;
    save.folder = _project.id.id();
    save.projectName = _project.name;
    save.metric = metric;
    save.date = _services.clock().now();
    save.csvText = buildTelemetryCsv(build);
    const CsvSaveResult result = saveTelemetryCsv(save);
    if (!result.success) {
        // The message from the save is shown as it stands, so the user sees the reason it gives.
        _toast(result.message, static_cast<int>(ToastKind::failure));
        co_return;
    }
    _toast(t.exportedSuccessfully(), static_cast<int>(ToastKind::success));
}

void PointDetailPage::_toast(const QString& text, int kind)
{
    showToast(this, text, _services.clock(), static_cast<ToastKind>(kind));
}

// Sets only the texts that depend on the language alone. Those that also depend on the engine's
// state, such as the placeholder and the metric line, are set by _render(), so a change of
// language needs both.
void PointDetailPage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _bar->setTitle(t.pointDataOverviewTitle(_project.name));
    _tableTitle->setText(t.dataTableTitle());
    _aggregation->setText(t.dataAggregation());
    _download->setText(t.dataDownload());
    _pointLabel->setText(t.currentPointRow());
    _metricLabel->setText(t.metricRow());
    _realtimeLabel->setText(t.realtimeDataRow());
    _historyLabel->setText(t.historicalDataRow());
    for (qsizetype i = 0; i < _realtime.size(); ++i)
        _realtime[i]->setText(realtimeModeLabel(realtimeModes()[i]));
    for (qsizetype i = 0; i < _history.size(); ++i)
        _history[i]->setText(presetDaysLabel(historyPresets()[i]));
}

void PointDetailPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        // Also renews the chart's axis titles when the chart is showing, since _render() then
        // calls setData(), which reads them again.
        _render();
    }
    QWidget::changeEvent(event);
}

}  // namespace client
