/*
 * Opens the scan dialog and, when the Wi-Fi choice is set, settles whether a scan can start before
 * the dialog may be confirmed. showScanDialog puts a ScanDialogBody in a popup and waits on a
 * latch that the overlay's close releases; the two share one ScanDialogResult, which the boxes
 * write as they are toggled. Confirming asks the scanner silently first, then through
 * requestWifiPermissionWithPopup, which waits for whichever comes first, the answer or the close
 * of its notice. Widgets are checked again through QPointer after a wait, since a popup can close
 * meanwhile.
 */
#include "ui/discovery/scan_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/discovery/dialog_latch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace client {
namespace {

constexpr qint64 kToastShownMs = 3000;

// The value is set before the signal is connected, so building a row does not call onChange; only
// later toggles do.
QCheckBox* checkRow(QWidget* parent, const char* name, const QString& label, bool value,
                    std::function<void(bool)> onChange)
{
    auto* box = new QCheckBox(label, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, box, std::move(onChange));
    return box;
}

// The answer of the permission question, or the notice closed first.
struct PermissionRace {
    // Stays empty until the scanner has answered while the notice was still open.
    std::optional<CanStartScan> answer;
    bool closedFirst = false;
};

// Runs on its own beside the notice and may outlast it, so it shares the race and the latch
// instead of referring to the caller's frame. A failed question counts as notSupported, while
// Cancelled is passed on.
QCoro::Task<> askWithPermission(WifiScanner* scanner, std::shared_ptr<PermissionRace> race,
                                std::shared_ptr<DialogLatch> latch)
{
    CanStartScan answer = CanStartScan::notSupported;
    try {
        answer = co_await scanner->canStartScan(true);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
    }
    // An answer that comes after the notice was closed is dropped, so the close keeps its meaning
    // of notSupported.
    if (!race->closedFirst)
        race->answer = answer;
    latch->release();
}

// Asks the scanner with false, so that confirming can go on without a notice when the answer is
// already yes. Failures other than Cancelled become notSupported, which sends the caller on to the
// question with the notice.
QCoro::Task<CanStartScan> canStartWithoutAsking(WifiScanner& scanner)
{
    try {
        co_return co_await scanner.canStartScan(false);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
    }
    co_return CanStartScan::notSupported;
}

class ScanDialogBody final : public QWidget {
public:
    ScanDialogBody(AppServices& services, const QString& lastLabel, ScanChoices choices,
                   std::shared_ptr<ScanDialogResult> result)
        : _services(services), _result(std::move(result))
    {
        // Stored before any box is built, so a choice without a row reaches the opener unchanged.
        _result->choices = choices;
        setObjectName(QStringLiteral("scanDialogBody"));
        const auto& texts = l10n::AppL10n::of();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 4, 20, 12);
        layout->setSpacing(6);
        layout->addWidget(checkRow(this, "scanLocalNetwork", texts.discoveryLocalDiscovery(), choices.localNetwork,
                                   [this](bool on) { _result->choices.localNetwork = on; }));
        if (services.tbClient().loggedIn()) {
            layout->addWidget(checkRow(this, "scanCloudPlatform", texts.discoveryCloudDiscovery(),
                                       choices.cloudPlatform,
                                       [this](bool on) { _result->choices.cloudPlatform = on; }));
        }
        layout->addSpacing(10);
        layout->addWidget(checkRow(this, "scanLastCheckbox", lastLabel, choices.lastCheckbox,
                                   [this](bool on) { _result->choices.lastCheckbox = on; }));
    }

    void confirm()
    {
        // A second Confirm while the scanner is still being asked would start another question and
        // another notice.
        if (_checking)
            return;
        launch(_confirm(), QStringLiteral("scan dialog confirm"));
    }

private:
    QCoro::Task<> _confirm()
    {
        const QPointer<ScanDialogBody> self(this);
        const ScanChoices choices = _result->choices;
        const auto& texts = l10n::AppL10n::of();
        if (!choices.localNetwork && !choices.wifiHotspot && !choices.cloudPlatform) {
            showToast(this, texts.discoverySelectOneMethod(), _services.clock(), ToastKind::text, kToastShownMs);
            co_return;
        }
        if (choices.wifiHotspot) {
            _checking = true;
            WifiScanner& scanner = _services.wifiScanner();
            // The notice is opened only when this silent question gives something other than yes.
            CanStartScan answer = co_await canStartWithoutAsking(scanner);
            // The dialog may have been closed during the wait; from here on members are used only
            // while it still exists.
            if (!self)
                co_return;
            if (answer != CanStartScan::yes) {
                answer = co_await requestWifiPermissionWithPopup(this, scanner, _services.clock());
                if (!self)
                    co_return;
            }
            _checking = false;
            if (answer != CanStartScan::yes) {
                showToast(this, texts.discoveryCannotScanHotspots(), _services.clock(), ToastKind::text,
                          kToastShownMs);
                co_return;
            }
        }
        // Set before the close, because the close releases the latch on which showScanDialog waits
        // to read the result.
        _result->confirmed = true;
        closePopup(this);
    }

    AppServices& _services;
    std::shared_ptr<ScanDialogResult> _result;
    bool _checking = false;
};

// Takes nine tenths of the width up to 450, centred, 12 from the top: an area 400 wide gives a
// width of 360 at x 20, one 600 wide gives 450 at x 75. The height follows from the width, since
// the notice's text wraps.
QRect noticePlacement(const QSize& area, QWidget* content)
{
    const int width = std::min(static_cast<int>(area.width() * 0.9), 450);
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    return {(area.width() - width) / 2, 12, width, height};
}

QWidget* buildNotice()
{
    const auto& texts = l10n::AppL10n::of();
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("locationNotice"));
    panel->setAutoFillBackground(true);
    // The selector names the panel because QLabel is a QFrame too: a bare QFrame rule would also
    // style the labels inside.
    panel->setStyleSheet(QStringLiteral("QFrame#locationNotice { background: palette(base); border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(panel);
    icon->setPixmap(glyphPixmap(Glyph::location, 20, panel->palette().color(QPalette::Highlight)));
    row->addWidget(icon);
    auto* title = new QLabel(texts.discoveryLocationTitle(), panel);
    title->setObjectName(QStringLiteral("locationNoticeTitle"));
    QFont font = title->font();
    font.setPointSize(15);
    title->setFont(font);
    row->addWidget(title, 1);
    layout->addLayout(row);
    auto* text = new QLabel(texts.discoveryLocationText(), panel);
    text->setObjectName(QStringLiteral("locationNoticeText"));
    text->setWordWrap(true);
    text->setFont(font);
    layout->addWidget(text);
    return panel;
}

}  // namespace

QCoro::Task<CanStartScan> requestWifiPermissionWithPopup(QWidget* anchor, WifiScanner& scanner, Clock& clock)
{
    QWidget* notice = buildNotice();
    ModalOverlay* overlay = ModalOverlay::open(anchor, notice, noticePlacement, true);
    if (!overlay) {
        // Without an overlay the notice has no parent and still belongs to this function.
        delete notice;
        co_return CanStartScan::notSupported;
    }
    const qint64 pushedAt = clock.elapsedMs();
    const QPointer<QWidget> view(notice);
    auto race = std::make_shared<PermissionRace>();
    auto latch = std::make_shared<DialogLatch>();
    QObject::connect(overlay, &ModalOverlay::closed, overlay, [race] {
        if (!race->answer)
            race->closedFirst = true;
    });
    DialogLatch::watch(latch, overlay, &ModalOverlay::closed);
    // Launched, not awaited, so closing the notice can end the wait below while the question is
    // still pending.
    launch(askWithPermission(&scanner, race, latch), QStringLiteral("Wi-Fi permission"));
    co_await latch->wait();
    const CanStartScan answer = race->answer.value_or(CanStartScan::notSupported);
    // The overlay may be gone after the wait, so it is looked up again from the notice instead of
    // through the old pointer.
    const QPointer<ModalOverlay> shown(ModalOverlay::holding(view));
    if (view && shown) {
        // Counted from the opening: an answer after 300 ms leaves 900 ms to wait, one after 1500
        // ms gives -300 and the notice closes at once.
        const qint64 remaining = kLocationNoticeMinMs - (clock.elapsedMs() - pushedAt);
        if (remaining > 0) {
            try {
                co_await clock.sleep(remaining, shown.data());
            } catch (const Cancelled&) {
                // Closed meanwhile: the answer stands.
            }
        }
        if (view)
            closePopup(view);
    }
    co_return answer;
}

QCoro::Task<std::optional<ScanDialogResult>> showScanDialog(QWidget* page, AppServices& services, QString lastLabel,
                                                            ScanChoices choices)
{
    if (!page)
        co_return std::nullopt;
    auto result = std::make_shared<ScanDialogResult>();
    auto* body = new ScanDialogBody(services, lastLabel, choices, result);
    auto* popup = new PopupWrap(l10n::AppL10n::of().discoveryStartScan(), body, 360, [body] { body->confirm(); });
    popup->setObjectName(QStringLiteral("scanDialog"));
    ModalOverlay* overlay = showPopup(page, popup, true);
    if (!overlay) {
        delete popup;
        co_return std::nullopt;
    }
    auto latch = std::make_shared<DialogLatch>();
    DialogLatch::watch(latch, overlay, &ModalOverlay::closed);
    co_await latch->wait();
    // Any close leads here; confirmed is still false unless the body's _confirm set it.
    co_return *result;
}

}  // namespace client
