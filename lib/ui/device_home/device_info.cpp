/*
 * Shows an instrument's attributes as labelled rows, with buttons to rename it, copy its id or
 * show the id as a QR code. The constructor builds the widgets once; from then on _refresh()
 * rewrites the row texts from _attribute, on a new attribute set or a language change. Renaming
 * goes out through the API and leaves the card's own copy alone: the device holder is asked to
 * reload, and the new name shows once the owner calls setAttribute().
 */
#include "ui/device_home/device_info.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/elided_label.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/qr_code.h"
#include "ui/device_home/status_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

// Must equal the length of both lists in _refresh(), which are indexed up to this count.
constexpr int kRowCount = 7;
// Zero-based grid rows that have to match the positions of the name and the id in those lists.
// Object names count from one, so the name in row 3 is the label deviceInfoRow4.
constexpr int kNameRow = 3;
constexpr int kIdRow = 4;
constexpr int kQrSide = 180;
constexpr int kQrMargin = 8;

QToolButton* smallButton(CardAction action, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(cardActionIcon(action, parent->palette().color(QPalette::WindowText)));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

DeviceInfo::DeviceInfo(std::optional<WyDeviceAttribute> attribute, WyDeviceBloc& device, AppServices& services,
                       QWidget* parent)
    : QFrame(parent), _attribute(std::move(attribute)), _device(device), _services(services)
{
    setObjectName(QStringLiteral("deviceInfo"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < kRowCount; ++i) {
        // A long name or id is cut rather than pushing the buttons beside it out.
        auto* label = new ElidedLabel(this);
        label->setObjectName(QStringLiteral("deviceInfoRow%1").arg(i + 1));
        // _refresh() writes by index, so the labels are appended in row order.
        _rows << label;
        grid->addWidget(label, i, 0);
    }
    _edit = smallButton(CardAction::edit, "deviceInfoEdit", this);
    connect(_edit, &QToolButton::clicked, this, [this] { openRename(); });
    grid->addWidget(_edit, kNameRow, 1, Qt::AlignLeft);

    auto* idButtons = new QHBoxLayout;
    idButtons->setSpacing(4);
    _qr = smallButton(CardAction::qrCode, "deviceInfoQr", this);
    _copy = smallButton(CardAction::copy, "deviceInfoCopy", this);
    connect(_qr, &QToolButton::clicked, this, &DeviceInfo::showQr);
    connect(_copy, &QToolButton::clicked, this, &DeviceInfo::copyId);
    idButtons->addWidget(_qr);
    idButtons->addWidget(_copy);
    grid->addLayout(idButtons, kIdRow, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    _refresh();
}

void DeviceInfo::setAttribute(std::optional<WyDeviceAttribute> attribute)
{
    _attribute = std::move(attribute);
    _refresh();
}

// Trimmed here so that the copy, the QR code and the emptiness tests work on the same text: an id
// of blanks counts as none, and " X1 " is used as "X1".
QString DeviceInfo::deviceId() const
{
    return _attribute ? _attribute->wyID.trimmed() : QString();
}

QStringList DeviceInfo::rowTexts() const
{
    QStringList out;
    for (const ElidedLabel* row : _rows)
        out << row->text();
    return out;
}

void DeviceInfo::_refresh()
{
    const auto& t = l10n::AppL10n::of();
    const WyDeviceAttribute shown = _attribute.value_or(WyDeviceAttribute());
    const QString id = deviceId();
    // Same order as the labels below; the pairing is by position alone. Without attributes the
    // values come from a default-made set, so the rows keep their labels and the id reads "-".
    const QStringList values{
        shown.wyMCUFirmwareV, shown.currentFwVersion, shown.model, shown.deviceName,
        id.isEmpty() ? QStringLiteral("-") : id, shown.sim, shown.signalQuality,
    };
    const QStringList labels{t.infoMcuFirmware(), t.infoFirmware(), t.infoModel(), t.infoName(),
                             t.infoId(),          t.infoSim(),      t.infoSignal()};
    for (int i = 0; i < kRowCount; ++i)
        _rows[i]->setText(t.infoRow(labels[i], values[i]));
}

void DeviceInfo::copyId()
{
    const QString id = deviceId();
    if (id.isEmpty()) {
        showToast(this, l10n::AppL10n::of().infoIdEmpty(), _services.clock());
        return;
    }
    QApplication::clipboard()->setText(id);
    showToast(this, l10n::AppL10n::of().infoCopied(), _services.clock(), ToastKind::success);
}

void DeviceInfo::showQr()
{
    const QString id = deviceId();
    const auto& t = l10n::AppL10n::of();
    if (id.isEmpty()) {
        showToast(this, t.infoIdEmpty(), _services.clock());
        return;
    }
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(8);
    auto* code = new QLabel(body);
    code->setObjectName(QStringLiteral("deviceIdQr"));
    code->setPixmap(QPixmap::fromImage(qrImage(id, kQrSide, kQrMargin)));
    code->setFixedSize(kQrSide, kQrSide);
    auto* text = new QLabel(id, body);
    text->setObjectName(QStringLiteral("deviceIdQrText"));
    // Without this QLabel would guess the format and could render an id that looks like markup as
    // rich text.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(t.infoClose(), body);
    close->setObjectName(QStringLiteral("deviceIdQrClose"));
    connect(close, &QPushButton::clicked, body, [body] { closePopup(body); });
    column->addWidget(code, 0, Qt::AlignHCenter);
    column->addWidget(text);
    column->addWidget(close);
    showPopup(this, new PopupWrap(t.infoId(), body, 320));
}

PopupWrap* DeviceInfo::openRename()
{
    const auto& t = l10n::AppL10n::of();
    auto* input = new QLineEdit;
    input->setObjectName(QStringLiteral("renameInput"));
    input->setPlaceholderText(t.renameHint());
    input->setText(_attribute ? _attribute->deviceName : QString());
    // The field itself is handed to the confirm step, which reads the text only then and passes
    // the field to closePopup().
    auto* popup = new PopupWrap(t.renameTitle(), input, 450, [this, input] { _confirmRename(input); });
    showPopup(this, popup);
    return popup;
}

// Checks the name, then sends it to the instrument. A blank name keeps the popup open with a
// toast; an unchanged one closes it without a request. Only the typed text is trimmed: with "Lab"
// stored, " Lab " counts as unchanged, while a stored " Lab" confirmed as it stands is sent as
// "Lab".
void DeviceInfo::_confirmRename(QLineEdit* input)
{
    const QString name = input->text().trimmed();
    const auto& t = l10n::AppL10n::of();
    if (name.isEmpty()) {
        showToast(this, t.renameEmpty(), _services.clock());
        return;
    }
    const QString current = _attribute ? _attribute->deviceName : QString();
    if (name == current) {
        closePopup(input);
        return;
    }
    // The reply comes later, and the user may have closed the popup by then. Once the field is
    // destroyed the guard reads null and the closing is skipped.
    QPointer<QLineEdit> guard(input);
    launch(
        this, _services.instrument().setDeviceName(name), QStringLiteral("setDeviceName"),
        [this, guard](const HttpReply&) {
            _device.add(LoadDeviceAttributes{});
            if (guard)
                closePopup(guard);
            showToast(this, l10n::AppL10n::of().renameSuccessful(), _services.clock(), ToastKind::success);
        },
        [this](const std::exception& e) {
            // A failed request leaves the popup open with the typed name, ready for another try.
            const QString text = l10n::AppL10n::of().renameFailed(userText(e));
            debugLog(text);
            showToast(this, text, _services.clock(), ToastKind::failure);
        });
}

void DeviceInfo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _refresh();
    QFrame::changeEvent(event);
}

}  // namespace client
