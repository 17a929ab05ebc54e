#pragma once

// One instrument of the discovery page: badge, name, id, lens focal lengths, the
// "Available" and "Online" tags, and the pin, edit and delete buttons; a click
// elsewhere opens the instrument. While it exists the card probes the instrument's
// "/api/attribute" every 2.5 to 5.5 s (first within 2 s) and shows "Available" only
// when the answer carries the card's id; it asks the cloud once whether the
// instrument is "active". The page keeps one card per id and hands it each new
// record: an address, port or id change restarts the probe (a newer loop ends the
// older at its next check), a cloud id change asks the cloud again, a name change
// only redraws. Nothing changes after the card is destroyed. UI thread only.

#include "services/device_discovery/discovered_device.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QToolButton;

namespace client {

class AppServices;
class WyDeviceRepository;

struct DeviceItemActions {
    std::function<void()> onTap;
    // Run after the user confirmed; the page removes the saved row.
    std::function<void()> onDelete;
    // Empty: the card has no edit button.
    std::function<void()> onEdit;
    std::function<void()> onTogglePin;
};

// True for an id that may name a folder: not empty, no "/" or "\", not "." or "..".
[[nodiscard]] bool isPlainFolderName(const QString& id);

// The badge colour of an id: opaque, the same for the same id in every run.
[[nodiscard]] QColor badgeColor(const QString& id);

class DeviceItem final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kBadgeSize = 48;

    // The services and the repository outlive the card.
    DeviceItem(DiscoveredDevice device, DeviceItemActions actions, AppServices& services,
               WyDeviceRepository& repository, QWidget* parent = nullptr);
    ~DeviceItem() override;

    [[nodiscard]] const DiscoveredDevice& device() const { return _device; }
    // A new record for the same id.
    void setDevice(DiscoveredDevice device);
    void setActions(DeviceItemActions actions);

    [[nodiscard]] bool isReachable() const { return _reachable; }
    [[nodiscard]] bool isOnline() const { return _online; }
    [[nodiscard]] const QList<qint64>& focalLengths() const { return _focalLengths; }
    // The name, or the id when the name is missing or empty.
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString focalLengthText() const;

    // The delete button: the confirmation with its "Delete data" box.
    void confirmDelete();

Q_SIGNALS:
    // The tags or the focal lengths changed.
    void stateChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build();
    void _retranslate();
    void _refresh();
    void _startConnectivityLoop();
    [[nodiscard]] QCoro::Task<> _connectivityLoop(quint64 generation);
    // True when the instrument at the card's address answers with the card's id.
    [[nodiscard]] QCoro::Task<bool> _probeOnce();
    [[nodiscard]] QCoro::Task<> _checkOnline(quint64 generation);
    [[nodiscard]] QCoro::Task<> _loadFocalLengths();
    // Deletes the instrument's folders and tells the result over `anchor`'s window.
    [[nodiscard]] static QCoro::Task<> _deleteData(QPointer<QWidget> anchor, AppServices& services, QString id);

    DiscoveredDevice _device;
    DeviceItemActions _actions;
    AppServices& _services;
    WyDeviceRepository& _repository;
    bool _reachable = false;
    bool _online = false;
    quint64 _loopGeneration = 0;
    quint64 _onlineGeneration = 0;
    QList<qint64> _focalLengths;

    QWidget* _badge = nullptr;
    QLabel* _title = nullptr;
    QLabel* _idLine = nullptr;
    QLabel* _focalLine = nullptr;
    QLabel* _availableTag = nullptr;
    QLabel* _onlineTag = nullptr;
    QToolButton* _pin = nullptr;
    QToolButton* _edit = nullptr;
    QToolButton* _delete = nullptr;
};

}  // namespace client
