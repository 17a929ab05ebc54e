#pragma once

// The state of the fusion editor screen and the work behind it: the instruments
// offered as master and slave, their target lists, the pairs being edited with their
// rotation-angle texts, and the save of the relation. The screen owns it and redraws
// on changed(); it shows the toasts and asks the questions.
//
// Loads run on the UI thread and may outlive neither the model nor each other: a
// load checks the model is still there after every await, and of two target loads
// only the one for the devices chosen last applies.

#include "model/fusion_additional_info.h"
#include "view_models/fusion/fusion_form.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace cloud {
class ThingsboardClient;
}

namespace client {

class WyDeviceRepository;

class FusionSaveModel final : public QObject {
    Q_OBJECT
public:
    // Writes a failed call to the debug log: the fixed prefix, the error and its stack.
    using FailureLog = std::function<void(const QString& prefix, const std::exception& error)>;

    // `instrumentId` is the id of the instrument whose pages are open; its saved record
    // gives its cloud device. With `initialData` the screen edits that fusion.
    FusionSaveModel(cloud::ThingsboardClient& cloud, WyDeviceRepository& devices, QString instrumentId,
                    std::optional<FusionSaveInitialData> initialData, FailureLog logFailure,
                    QObject* parent = nullptr);

    [[nodiscard]] bool isEditMode() const { return _initialData.has_value(); }
    [[nodiscard]] const QList<FusionDeviceOption>& deviceOptions() const { return _deviceOptions; }
    [[nodiscard]] const QList<DeviceTargetOption>& masterTargetOptions() const { return _masterTargetOptions; }
    [[nodiscard]] const QList<DeviceTargetOption>& slaveTargetOptions() const { return _slaveTargetOptions; }
    [[nodiscard]] const QList<FusionSaveInitialPair>& pairs() const { return _pairs; }
    [[nodiscard]] const std::optional<QString>& masterDeviceId() const { return _masterDeviceId; }
    [[nodiscard]] const std::optional<QString>& slaveDeviceId() const { return _slaveDeviceId; }
    [[nodiscard]] const std::optional<QString>& pendingTargetId(bool isMaster) const
    {
        return isMaster ? _pendingMasterTargetId : _pendingSlaveTargetId;
    }
    [[nodiscard]] bool loadingDevices() const { return _loadingDevices; }
    [[nodiscard]] bool loadingTargets() const { return _loadingTargets; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool busy() const { return _saving || _loadingDevices || _loadingTargets; }

    // The three parameter inputs; the screen's fields write through.
    QString distanceText;
    QString heightText = QStringLiteral("0");
    QString windowText = QStringLiteral("3000");

    // The name of the offered device with that id, else the id; empty for none.
    [[nodiscard]] QString deviceName(const std::optional<QString>& id) const;
    // A pair's rotation input text (made from its angle when it has none yet).
    [[nodiscard]] QString rotationText(const FusionSaveInitialPair& pair);
    [[nodiscard]] const QMap<QString, QString>& rotationTexts() const { return _rotationTexts; }

    // The device list, then the targets of the chosen devices. False when it failed
    // (logged); the options keep what they had.
    QCoro::Task<bool> loadDevices();
    QCoro::Task<> loadDeviceTargets(bool preserveExistingPairs = false);
    // One instrument's targets; never fails (a failure is logged and gives none).
    QCoro::Task<QList<DeviceTargetOption>> loadDeviceTargetOptions(QString deviceId);

    // The device picker's row for one side: ignored (outside the list), the other
    // side's device, the side's own device again, or a new choice, after which the
    // targets must load again (loadDeviceTargets).
    enum class DeviceChoice { ignored, sameAsOther, unchanged, changed };
    DeviceChoice chooseDevice(bool isMaster, int row);
    // The row the device picker opens on.
    [[nodiscard]] int deviceRow(bool isMaster) const;

    // The target ids one side offers for the next pair: the master targets no pair
    // uses, every slave target.
    [[nodiscard]] QStringList offeredTargetIds(bool isMaster) const;
    [[nodiscard]] int pendingTargetRow(bool isMaster) const;
    // False for a row outside the offered ids.
    bool choosePendingTarget(bool isMaster, int row);
    // Both pending targets must be set.
    void addPendingPair();
    void removePair(int index);
    // Stores the typed text; takes the angle only when it is a number from 0 to 360.
    // Neither this nor the sense emits changed(): their own inputs show them.
    void updatePairRotationAngle(int index, const QString& text);
    void updatePairClockwise(int index, bool clockwise);

    [[nodiscard]] std::variant<QString, FusionSaveInitialData> validateForm() const;
    void setSaving(bool saving);
    // Sends the relation; throws what the encoding or the request throws.
    QCoro::Task<> save(FusionSaveInitialData data);

Q_SIGNALS:
    void changed();

private:
    void _applyInitialData();
    void _resetTargetState(bool clearOptions, bool clearPairs);
    void _syncRotationControllers();
    [[nodiscard]] const DeviceTargetOption* _targetOption(bool isMaster, const QString& id) const;

    cloud::ThingsboardClient& _cloud;
    WyDeviceRepository& _devices;
    QString _instrumentId;
    std::optional<FusionSaveInitialData> _initialData;
    FailureLog _logFailure;

    QList<FusionDeviceOption> _deviceOptions;
    QList<DeviceTargetOption> _masterTargetOptions;
    QList<DeviceTargetOption> _slaveTargetOptions;
    QList<FusionSaveInitialPair> _pairs;
    std::optional<QString> _masterDeviceId;
    std::optional<QString> _slaveDeviceId;
    std::optional<QString> _pendingMasterTargetId;
    std::optional<QString> _pendingSlaveTargetId;
    QMap<QString, QString> _rotationTexts;  // by pairControllerKey
    bool _loadingDevices = false;
    bool _loadingTargets = false;
    bool _saving = false;
    int _targetLoads = 0;  // generation of the newest target load
};

}  // namespace client
