/*
 * Shows one set of inputs as a chart with a clickable legend or as a table, in two pages of a
 * stack. New inputs, a legend click and the mode button all end in _render, which redraws only the
 * page in sight; the other one catches up when the mode is toggled. Hidden series and the mode
 * belong to the view and outlast new inputs. The legend reuses its entries while the fields stay
 * the same, and the table keeps the reader's place across a reload.
 */
#include "ui/device_home/measurement_tab/data_view.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/device_home/measurement_tab/chart_canvas.h"
#include "ui/device_home/measurement_tab/data_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace client {
namespace {

constexpr int kLegendIcon = 22;
const QColor kLightGrey{0xBD, 0xBD, 0xBD};

// Columns in shares: the time 3, every series 2.
class ShareTableView final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        fitColumns();
    }

public:
    void fitColumns()
    {
        const int columns = model() ? model()->columnCount() : 0;
        if (columns == 0)
            return;
        // Three series make 4 columns and 3 + 2 * 3 = 9 shares, so a viewport 900 wide gives 300
        // to the time and 200 to each series. The division rounds down, so the widths asked for do
        // not add up to more than the viewport.
        const int shares = 3 + 2 * (columns - 1);
        const int width = viewport()->width();
        for (int c = 0; c < columns; ++c)
            setColumnWidth(c, width * (c == 0 ? 3 : 2) / shares);
    }
};

QLabel* centredText(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

LegendEntry::LegendEntry(const Field& field, bool shown, QWidget* parent)
    : QAbstractButton(parent), _field(field), _shown(shown)
{
    setCursor(Qt::PointingHandCursor);
    // Kept as the button's text too, because _renderLegend compares text() to tell whether an
    // entry still fits its field.
    setText(field.label);
}

void LegendEntry::setShown(bool shown)
{
    // Each legend render calls this on every entry, so an unchanged one skips the repaint.
    if (shown == _shown)
        return;
    _shown = shown;
    update();
}

QSize LegendEntry::sizeHint() const
{
    // Measured in bold even for a hidden entry, which is drawn without bold, so toggling does not
    // shift the entries after it.
    QFont f = font();
    f.setBold(true);
    return {kLegendIcon + 4 + QFontMetrics(f).horizontalAdvance(_field.label) + 2, kLegendIcon + 2};
}

void LegendEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = _field.color;
    if (!_shown)
        ink.setAlphaF(0.3);
    const QRectF box(3, 3, kLegendIcon - 6, kLegendIcon - 6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(box, 3, 3);
    QPen tick(Qt::white, 2);
    p.setPen(tick);
    p.drawPolyline(QPolygonF{QPointF(box.left() + 3.5, box.center().y()),
                             QPointF(box.left() + box.width() * 0.42, box.bottom() - 4),
                             QPointF(box.right() - 3, box.top() + 4)});
    QFont f = font();
    f.setBold(_shown);
    f.setStrikeOut(!_shown);
    p.setFont(f);
    p.setPen(palette().color(_shown ? QPalette::Text : QPalette::Dark));
    p.drawText(QRect(kLegendIcon + 4, 0, width() - kLegendIcon - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
               _field.label);
}

DataView::DataView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* caption = new QHBoxLayout;
    auto* square = new QLabel(this);
    square->setFixedSize(10, 10);
    square->setStyleSheet(QStringLiteral("background: %1;").arg(palette().color(QPalette::Highlight).name()));
    caption->addWidget(square);
    _caption = new QLabel(this);
    _caption->setTextFormat(Qt::PlainText);
    QFont large = _caption->font();
    large.setPointSizeF(large.pointSizeF() * 1.3);
    large.setBold(true);
    _caption->setFont(large);
    caption->addWidget(_caption);
    _refresh = new QToolButton(this);
    _refresh->setAutoRaise(true);
    _refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    _refresh->setIconSize(QSize(16, 16));
    connect(_refresh, &QToolButton::clicked, this, [this] {
        if (_inputs.onRefresh)
            _inputs.onRefresh();
    });
    caption->addWidget(_refresh);
    caption->addStretch(1);
    _mode = new QPushButton(this);
    _mode->setFlat(true);
    connect(_mode, &QPushButton::clicked, this, &DataView::_toggleMode);
    caption->addWidget(_mode);
    column->addLayout(caption);

    _body = new QStackedWidget(this);
    _body->setFixedHeight(kBodyHeight);
    column->addWidget(_body);

    auto* chartPage = new QWidget(_body);
    auto* chartColumn = new QVBoxLayout(chartPage);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    auto* legendBox = new QWidget(chartPage);
    _legend = new FlowLayout(legendBox);
    _title = new QLabel(legendBox);
    _title->setTextFormat(Qt::PlainText);
    _legend->addWidget(_title);
    chartColumn->addWidget(legendBox);
    _chartStack = new QStackedWidget(chartPage);
    _message = centredText(_chartStack);
    _canvas = new ChartCanvas(_chartStack);
    _chartStack->addWidget(_message);
    _chartStack->addWidget(_canvas);
    chartColumn->addWidget(_chartStack, 1);
    // Order matters: _render selects this page as 0 and the table page as 1.
    _body->addWidget(chartPage);

    _tablePage = new QWidget(_body);
    auto* tableColumn = new QVBoxLayout(_tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    // _renderTable casts _table back to ShareTableView to call fitColumns, so it must not point to
    // any other kind of view.
    auto* table = new ShareTableView(_tablePage);
    _table = table;
    _model = new DataTableModel(this);
    _table->setModel(_model);
    _table->verticalHeader()->hide();
    _table->setShowGrid(false);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _table->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid palette(mid); }"));
    _tableEmpty = new QWidget(_tablePage);
    auto* emptyColumn = new QVBoxLayout(_tableEmpty);
    auto* emptyIcon = new QLabel(_tableEmpty);
    emptyIcon->setPixmap(glyphPixmap(Glyph::info, 40, kLightGrey));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = centredText(_tableEmpty);
    // The name tells this label from the icon's, which is a QLabel as well; _renderTable looks it
    // up by name.
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    tableColumn->addWidget(_table, 1);
    tableColumn->addWidget(_tableEmpty, 1);
    _body->addWidget(_tablePage);

    _render();
}

void DataView::setInputs(DataViewInputs inputs)
{
    _inputs = std::move(inputs);
    _render();
}

// removeOne reports whether the key was there, so the call either shows the series again or hides
// it. Keys are kept when their field leaves the inputs, so a series that comes back is still
// hidden.
void DataView::toggleKey(const QString& key)
{
    if (!_hiddenKeys.removeOne(key))
        _hiddenKeys.append(key);
    _render();
}

void DataView::_toggleMode()
{
    _isTable = !_isTable;
    _render();
}

void DataView::_render()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _caption->setText(_inputs.isRealtime ? t.cqRealtime() : t.cqHistory());
    _refresh->setVisible(_inputs.isRealtime);
    _mode->setText(_isTable ? t.dvChart() : t.dvTable());
    // A render comes with each new set of inputs, so the icon is replaced only when the mode has
    // changed.
    if (_iconIsTable != _isTable) {
        _mode->setIcon(style()->standardIcon(_isTable ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileDialogInfoView));
        _iconIsTable = _isTable;
    }
    if (_isTable) {
        _body->setCurrentIndex(1);
        _renderTable();
    } else {
        _body->setCurrentIndex(0);
        _renderLegend();
        _renderChart();
    }
}

void DataView::_renderLegend()
{
    _title->setText(_inputs.title);
    // Entries are reused if keys and labels match in the same order. A click depends on this:
    // toggleKey runs inside the entry's own clicked signal and leads here, and since it leaves the
    // fields alone, the entry is not deleted in the middle of its signal.
    bool same = _entries.size() == _inputs.fields.size();
    for (qsizetype i = 0; same && i < _entries.size(); ++i)
        same = _entries[i]->key() == _inputs.fields[i].key && _entries[i]->text() == _inputs.fields[i].label;
    if (!same) {
        qDeleteAll(_entries);
        _entries.clear();
        for (const Field& field : _inputs.fields) {
            auto* entry = new LegendEntry(field, true, _title->parentWidget());
            connect(entry, &LegendEntry::clicked, this, [this, key = field.key] { toggleKey(key); });
            _legend->addWidget(entry);
            _entries.append(entry);
        }
    }
    for (LegendEntry* entry : _entries)
        entry->setShown(!_hiddenKeys.contains(entry->key()));
}

void DataView::_renderChart()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    if (_inputs.rows.isEmpty()) {
        _message->setText(t.dvNoData());
        _chartStack->setCurrentWidget(_message);
        return;
    }
    // Holds positions in fields, not keys: with X, Y and Z and Y hidden it becomes 0 and 2. The
    // canvas still receives the full rows and fields, so the positions stay valid.
    QList<qsizetype> visible;
    for (qsizetype i = 0; i < _inputs.fields.size(); ++i)
        if (!_hiddenKeys.contains(_inputs.fields[i].key))
            visible.append(i);
    if (visible.isEmpty()) {
        _message->setText(t.dvAllHidden());
        _chartStack->setCurrentWidget(_message);
        return;
    }
    _chartStack->setCurrentWidget(_canvas);
    _canvas->setData(_inputs.rows, _inputs.fields, visible);
}

void DataView::_renderTable()
{
    // Each live reading feeds the whole table again. A reader who scrolled down stays
    // on the line being read; at the top, where the newest readings come, the view
    // stays at the top.
    QScrollBar* bar = _table->verticalScrollBar();
    // The anchor is a time and not a row number, because readings added at the top push the old
    // ones down. It must be taken before setData replaces the model's rows.
    std::optional<qint64> anchorMs;
    int anchorY = 0;
    if (bar->value() > 0) {
        const int row = _table->rowAt(0);
        if (row >= 0 && row < _model->rows().size()) {
            anchorMs = _model->rows().timeAt(row);
            // Zero or negative: -7 means that the top 7 pixels of the row are scrolled out of
            // sight.
            anchorY = _table->rowViewportPosition(row);
        }
    }
    _model->setData(_inputs.rows, _inputs.fields);
    static_cast<ShareTableView*>(_table)->fitColumns();
    _tableEmpty->findChild<QLabel*>(QStringLiteral("emptyText"))->setText(l10n::AppL10n::of().dvNoData());
    // Empty: the header stays, the empty-state view takes the list's place.
    const bool empty = _inputs.rows.isEmpty();
    _tableEmpty->setVisible(empty);
    // With a header 24 high and a frame of 1, the empty table is limited to 24 + 2 * 1 = 26;
    // QWIDGETSIZE_MAX lifts the limit again.
    _table->setMaximumHeight(empty ? _table->horizontalHeader()->sizeHint().height() + 2 * _table->frameWidth()
                                   : QWIDGETSIZE_MAX);
    const qsizetype row = anchorMs ? _inputs.rows.indexOfTime(*anchorMs) : -1;
    if (row < 0)
        return;
    // The reset leaves the layout pending, so it is done now; scrollTo and the scroll bar need the
    // new row positions.
    _table->doItemsLayout();
    _table->scrollTo(_model->index(static_cast<int>(row), 0), QAbstractItemView::PositionAtTop);
    // scrollTo puts the row's top edge at 0; with an anchorY of -7 the bar then moves 7 further
    // down, and the row sits as before. In the per-item mode the bar counts rows, so a pixel
    // offset must not be applied.
    if (_table->verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        bar->setValue(bar->value() - anchorY);
}

}  // namespace client
