/*
 * Builds a grid of text entries, three per metric row, and keeps them in step with a
 * ThresholdSettingController. Every entry carries its controller key in a dynamic property, and
 * that key, not the position, links the two. An edit goes from the entry to the controller and to
 * other entries with the same key; a change in the controller comes back through textChanged.
 * Entries are rewritten only where their text differs, which is what ends the loop.
 */
#include "ui/pages/alarm/threshold_setting.h"

#include "base/l10n/gen/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace client {

namespace {

const QColor kBorder(0xE5, 0xE6, 0xEB);
const QColor kHeaderGround(0xF5, 0xF6, 0xF7);
const QColor kAlertInk(0xFA, 0x8C, 0x16);
const QColor kAlarmInk(0xF5, 0x3F, 0x3F);
const QColor kCriticalInk(0x72, 0x2E, 0xD1);

QFrame* divider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    if (orientation == Qt::Vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(kBorder.name()));
    return line;
}

QLabel* headerCell(const QString& text, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    return label;
}

}  // namespace

ThresholdSetting::ThresholdSetting(ThresholdSettingController& controller, QList<ThresholdMetric> metrics,
                                   QWidget* parent)
    : QFrame(parent), _controller(&controller)
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("thresholdSetting"));
    // The id selector keeps the border on the table itself: labels and dividers are QFrames too,
    // and a rule for QFrame would box each of them.
    setStyleSheet(QStringLiteral("#thresholdSetting { background: white; border: 1px solid %1; border-radius: 8px; }")
                      .arg(kBorder.name()));
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the header and rows from painting over the border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    header->setAutoFillBackground(true);
    QPalette ground = header->palette();
    ground.setColor(QPalette::Window, kHeaderGround);
    header->setPalette(ground);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    auto* metricTitle = headerCell(t.thresholdMetricColumn(), palette().color(QPalette::Text), header);
    metricTitle->setFixedWidth(kMetricColumnWidth);
    headerRow->addWidget(metricTitle);
    const std::pair<QString, QColor> titles[] = {{t.thresholdAlertColumn(), kAlertInk},
                                                 {t.thresholdAlarmColumn(), kAlarmInk},
                                                 {t.thresholdCriticalColumn(), kCriticalInk}};
    for (const auto& [title, ink] : titles) {
        headerRow->addWidget(divider(Qt::Vertical, header));
        // Fixed first column, dividers and equal stretch are the same as in the rows below, so the
        // columns line up without a grid. In a table 302 wide the margins leave 300, and 300 - 72
        // - 3 = 225 gives 75 to each column.
        headerRow->addWidget(headerCell(title, ink, header), 1);
    }
    column->addWidget(header);

    for (const auto& row : controller.rowsForMetrics(metrics)) {
        column->addWidget(divider(Qt::Horizontal, this));
        auto* line = new QWidget(this);
        line->setFixedHeight(kRowHeight);
        auto* cells = new QHBoxLayout(line);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(0);
        auto* label = new QLabel(row.label, line);
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(kMetricColumnWidth);
        label->setContentsMargins(8, 0, 4, 0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cells->addWidget(label);
        // The order alert, alarm, action fills _fields in threes, which rowCount() relies on.
        for (const QString& key : {row.alertKey, row.alarmKey, row.actionKey}) {
            cells->addWidget(divider(Qt::Vertical, line));
            // The text is set before the signal is connected, so filling the table writes nothing
            // back to the controller.
            auto* field = new QLineEdit(controller.text(key), line);
            field->setFrame(false);
            field->setAlignment(Qt::AlignCenter);
            field->setPlaceholderText(t.thresholdHint());
            // Only a hint for on-screen keyboards; other characters can still be typed and reach
            // the controller.
            field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            field->setProperty("thresholdKey", key);
            connect(field, &QLineEdit::textChanged, this, [this, key](const QString& text) {
                if (_controller)
                    _controller->setText(key, text);
                // A code shown twice keeps both rows alike.
                for (QLineEdit* other : std::as_const(_fields)) {
                    // setText runs this handler again for the other entry; by then the texts agree
                    // and it stops. Skipping equal texts also leaves the cursor of the entry being
                    // typed in alone.
                    if (other->property("thresholdKey").toString() == key && other->text() != text)
                        other->setText(text);
                }
            });
            cells->addWidget(field, 1);
            _fields.append(field);
        }
        column->addWidget(line);
    }
    // Brings in texts set on the controller from elsewhere. After typing here, the entry already
    // holds the text and is skipped.
    connect(&controller, &ThresholdSettingController::textChanged, this, [this](const QString& key, const QString& text) {
        for (QLineEdit* field : std::as_const(_fields)) {
            if (field->property("thresholdKey").toString() == key && field->text() != text)
                field->setText(text);
        }
    });
}

// Builds the same key the constructor stored. For a code shown twice, the first row's entry is
// returned.
QLineEdit* ThresholdSetting::field(const QString& code, ThresholdSettingController::Level level) const
{
    const QString key = ThresholdSettingController::keyOf(code, level);
    for (QLineEdit* field : _fields) {
        if (field->property("thresholdKey").toString() == key)
            return field;
    }
    return nullptr;
}

}  // namespace client
