#include "ui/components/screen_dialogs.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/column_picker.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QColor>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace client {
namespace {

constexpr const char* kDialogsProperty = "screenDialogs";
constexpr qreal kConfirmWidth = 400;
constexpr const char* kDangerInk = "#F53F3F";

class StandardDialogs final : public ScreenDialogs {
public:
    QCoro::Task<bool> confirm(QWidget* anchor, ConfirmRequest request) override
    {
        const auto& t = l10n::AppL10n::of();
        auto* text = new QLabel(request.text);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        auto* popup = new PopupWrap(request.title, text, kConfirmWidth, [text] { closeSheet(text, true); });
        popup->setObjectName(QStringLiteral("confirmDialog"));
        popup->cancelButton()->setText(request.cancelText.isEmpty() ? t.cancel() : request.cancelText);
        popup->confirmButton()->setText(request.confirmText.isEmpty() ? t.confirm() : request.confirmText);
        if (request.danger)
            popup->confirmButton()->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(kDangerInk)));
        ModalOverlay* overlay = showPopup(anchor, popup, true);
        if (!overlay)
            delete popup;
        const QVariant answer = co_await ModalOverlay::finished(overlay);
        co_return answer.toBool();
    }

    QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, WheelRequest request) override
    {
        return client::pickRow(anchor, request.title, request.options, request.startRow);
    }

    QCoro::Task<QVariant> openSheet(QWidget* anchor, QWidget* sheet, double heightCap) override
    {
        return openBottomSheet(anchor, sheet, heightCap);
    }

    QCoro::Task<std::optional<QString>> pickFile(QWidget* anchor, FileRequest request) override
    {
        const QString folder = request.folder.isEmpty()
                                   ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                   : request.folder;
        // The dialog runs its own loop, so it is opened and its answer awaited as a signal.
        QPointer<QFileDialog> dialog = new QFileDialog(anchor ? anchor->window() : nullptr, request.title, folder);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNameFilters(request.filters);
        dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        auto chosen = std::make_shared<std::optional<QString>>();
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [chosen](const QString& path) { *chosen = path; });
        auto* overlayless = dialog.data();
        dialog->open();
        co_await qCoro(overlayless, &QFileDialog::finished);
        co_return *chosen;
    }
};

}  // namespace

ScreenDialogs& ScreenDialogs::standard()
{
    static StandardDialogs dialogs;
    return dialogs;
}

ScreenDialogs& dialogsFor(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant installed = w->property(kDialogsProperty);
        if (installed.isValid())
            return *static_cast<ScreenDialogs*>(installed.value<void*>());
    }
    return ScreenDialogs::standard();
}

void installDialogs(QWidget* root, ScreenDialogs* dialogs)
{
    root->setProperty(kDialogsProperty, dialogs ? QVariant::fromValue(static_cast<void*>(dialogs)) : QVariant());
}

}  // namespace client
