#pragma once

// The card of facts about one instrument: firmware versions, model, name, id, SIM
// card and raw 4G signal, one row each. It renames the instrument (then the holder
// reloads the attributes), copies the id and shows it as a QR code. It keeps no
// state of its own: its user sets a new attribute set to redraw it.

#include "model/wy_device_attribute.h"

#include <QFrame>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace client {

class AppServices;
class ElidedLabel;
class PopupWrap;
class WyDeviceBloc;

class DeviceInfo final : public QFrame {
    Q_OBJECT
public:
    DeviceInfo(std::optional<WyDeviceAttribute> attribute, WyDeviceBloc& device, AppServices& services,
               QWidget* parent = nullptr);

    void setAttribute(std::optional<WyDeviceAttribute> attribute);

    // The row texts, "<label>：<value>", in order.
    [[nodiscard]] QStringList rowTexts() const;
    // The trimmed wyID; "" without attributes.
    [[nodiscard]] QString deviceId() const;

    [[nodiscard]] QToolButton* editButton() const { return _edit; }
    [[nodiscard]] QToolButton* qrButton() const { return _qr; }
    [[nodiscard]] QToolButton* copyButton() const { return _copy; }

    // The actions of the three buttons; the dialogs open over the card's window.
    void copyId();
    void showQr();
    PopupWrap* openRename();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _confirmRename(QLineEdit* input);

    std::optional<WyDeviceAttribute> _attribute;
    WyDeviceBloc& _device;
    AppServices& _services;
    QList<ElidedLabel*> _rows;
    QToolButton* _edit;
    QToolButton* _qr;
    QToolButton* _copy;
};

}  // namespace client
