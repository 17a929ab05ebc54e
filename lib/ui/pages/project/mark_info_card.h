#pragma once

// The card a tap on a floor-plan mark opens, as a bottom sheet at most 85 % of the
// window's height: for a monitoring point its bound device, target and the latest
// value of each metric, with View Monitoring Data, Edit and Delete; for a bound
// instrument its online state, type and status, with View Monitoring Data and Unbind.
//
// The card only lives as long as its sheet. Whatever leaves it (a screen opened, the
// edit action, a done delete or unbind) closes the sheet first and goes on over the
// data tab (`context`): dialogs, toasts, screens and the marks' reload are the tab's
// and outlive the card, and nothing is done once the tab has closed.

#include "services/project/project_info.h"
#include "view_models/office/floor_plan_marks.h"
#include "view_models/office/mark_latest_values.h"

#include <QFrame>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

class AppServices;
class ElidedLabel;
class Spinner;

inline constexpr double kMarkCardHeightCap = 0.85;

struct MarkCardInputs {
    QPointer<QWidget> context;  // the data tab
    cloud::EntityId entityId;   // the mark's DEVICE or ASSET
    MarkInfo details;
    std::function<void()> onEdit;               // points only
    std::function<QCoro::Task<>()> onChanged;  // the marks' reload
    ProjectInfo project;
};

// Opens the card over the window of `inputs.context`; completes when the sheet closes.
QCoro::Task<> showMarkInfoCard(AppServices& services, MarkCardInputs inputs);

// The sheet's body. A point's card starts loading its latest values when made.
class MarkInfoCardContent final : public QFrame {
    Q_OBJECT
public:
    struct InfoRow {
        QString label;
        QString value;
        bool operator==(const InfoRow&) const = default;
    };
    struct Tile {
        QString code;
        QString value;  // three decimals, or "--"
        QString unit;
        bool operator==(const Tile&) const = default;
    };

    MarkInfoCardContent(AppServices& services, MarkCardInputs inputs, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] const MarkLatestValues& latest() const { return _latest; }

    // What the card shows, for a reader of the card.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString onlineText() const;  // the device card's state word, else ""
    [[nodiscard]] QList<InfoRow> infoRows() const;
    [[nodiscard]] QList<Tile> tiles() const;
    [[nodiscard]] QString telemetryNote() const;  // "No monitoring data", else ""
    [[nodiscard]] bool showsSpinner() const;
    [[nodiscard]] QList<QPushButton*> buttons() const { return _buttons; }
    [[nodiscard]] QPushButton* closeButton() const { return _close; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    // The latest values are in, or their load failed.
    void latestLoaded();

private:
    void _buildPointCard(const PointMarkInfo& point);
    void _buildDeviceCard(const DeviceMarkInfo& device);
    QWidget* _buildHeader(QWidget* lead, const QString& title);
    void _buildSectionHeader(const QString& title);
    void _buildInfoRow(const QString& label, const std::optional<QString>& value);
    QPushButton* _addButton(const QString& text, const char* style);
    void _buildTelemetrySection();
    QCoro::Task<> _loadLatestTelemetry();
    void _viewPointData();
    void _edit();
    QCoro::Task<> _openDevice();
    QCoro::Task<> _handleDelete(QString label);
    QCoro::Task<> _handleUnbind(QString name);

    AppServices& _services;
    MarkCardInputs _inputs;
    MarkLatestValues _latest;
    bool _isLoading = false;

    QWidget* _header = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _rows = nullptr;
    QWidget* _buttonRow = nullptr;
    ElidedLabel* _title = nullptr;
    QLabel* _online = nullptr;
    QPushButton* _close = nullptr;
    QWidget* _telemetry = nullptr;
    QList<InfoRow> _infoRows;
    QList<QPushButton*> _buttons;
};

}  // namespace client
