#pragma once

// The threshold table: a header band ("Metric", then the alert, alarm and critical
// columns in their severity colours) and one line per row of the controller for the
// metrics given, each with three frameless entries. Typing (any change of an entry) changes only the
// controller's text; the table saves nothing and checks nothing (validate does).
// The controller outlives the table.

#include "view_models/threshold/threshold_setting_controller.h"

#include <QFrame>
#include <QPointer>

class QLineEdit;

namespace client {

class ThresholdSetting final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRowHeight = 48;
    static constexpr int kMetricColumnWidth = 72;

    ThresholdSetting(ThresholdSettingController& controller, QList<ThresholdMetric> metrics,
                     QWidget* parent = nullptr);

    // The entry of `key` in the row of `code`; null when that row is not shown.
    [[nodiscard]] QLineEdit* field(const QString& code, ThresholdSettingController::Level level) const;
    [[nodiscard]] int rowCount() const { return int(_fields.size() / 3); }

private:
    QPointer<ThresholdSettingController> _controller;
    QList<QLineEdit*> _fields;  // three per row, alert, alarm, action
};

}  // namespace client
