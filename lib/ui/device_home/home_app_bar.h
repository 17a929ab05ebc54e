#pragma once

// The title bar of every page of an open instrument: a back arrow, the title (left
// aligned), then the 4G level, the status chip, the live connection and the
// instrument's own cloud link. It reads the instrument and connection holders of
// its scope and polls the instrument's cloud-link flags once at creation and then
// every 10 s, one request at a time. Taps lead to the start-measurement panel, the
// connection status dialog and the cloud-connection settings.

#include "base/clock.h"
#include "ui/device_home/device_scope.h"
#include "view_models/connection_status.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace client {

class StatusChip;
struct WyDeviceState;
struct WebSocketState;

class HomeAppBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr qint64 kCloudPollMs = 10000;

    explicit HomeAppBar(DeviceScope scope, const QString& title = {}, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString& title);
    // Hidden while the signal level is unknown.
    [[nodiscard]] QToolButton* signalButton() const { return _signal; }
    [[nodiscard]] StatusChip* statusChip() const { return _status; }
    [[nodiscard]] QToolButton* connectionButton() const { return _connection; }
    [[nodiscard]] QToolButton* cloudButton() const { return _cloud; }
    [[nodiscard]] const CloudLinkPoll& cloudPoll() const { return _poll; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _refreshCloudStatus();
    static QCoro::Task<> _poll1(QPointer<HomeAppBar> self);
    void _showSignalLabel();
    void _openStatusDialog();

    DeviceScope _scope;
    Timer _pollTimer;
    CloudLinkPoll _poll;
    QToolButton* _back;
    QLabel* _title;
    QToolButton* _signal;
    StatusChip* _status;
    QToolButton* _connection;
    QToolButton* _cloud;
};

}  // namespace client
