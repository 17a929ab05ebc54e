/*
 * Shows a popup with a name field and runs the caller's rename coroutine with the entered text.
 * The popup's confirm callback calls RenameBody::confirm, which starts one _confirm task at a
 * time. That task closes the popup on success and leaves it open on failure.
 */
#include "ui/discovery/device_rename_dialog.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/user_text.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr qint64 kMessageMs = 3000;

class RenameBody final : public QWidget {
public:
    RenameBody(Clock& clock, QString prefill, RenameAction rename)
        : _clock(clock), _prefill(std::move(prefill)), _rename(std::move(rename))
    {
        setObjectName(QStringLiteral("renameBody"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 4, 20, 12);
        _field = new QLineEdit(_prefill, this);
        _field->setObjectName(QStringLiteral("renameField"));
        _field->setPlaceholderText(l10n::AppL10n::of().discoveryRenameHint());
        _field->setMinimumHeight(36);
        layout->addWidget(_field);
    }

    void confirm()
    {
        // A second confirm during a running rename is ignored, so the action isn't started twice.
        if (_busy)
            return;
        launch(_confirm(), QStringLiteral("rename device"));
    }

private:
    QCoro::Task<> _confirm()
    {
        const auto& texts = l10n::AppL10n::of();
        const QString name = _field->text().trimmed();
        if (name.isEmpty()) {
            showToast(this, texts.discoveryRenameEmpty(), _clock, ToastKind::text, kMessageMs);
            co_return;
        }
        if (name == _prefill) {
            closePopup(this);
            co_return;
        }
        // The dialog may be destroyed while the rename is awaited, so self is tested before any
        // member is touched again.
        const QPointer<RenameBody> self(this);
        _busy = true;
        std::optional<QString> failure;
        try {
            co_await _rename(name);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            failure = userText(e);
        }
        if (!self)
            co_return;
        _busy = false;
        if (failure) {
            showToast(this, texts.discoveryRenameFailed(*failure), _clock, ToastKind::failure, kMessageMs);
            co_return;
        }
        // Fetched before closing, because the toast needs a widget that outlasts the dialog.
        QWidget* window = this->window();
        closePopup(this);
        showToast(window, texts.discoveryRenameDone(), _clock, ToastKind::success, kMessageMs);
    }

    Clock& _clock;
    QString _prefill;
    RenameAction _rename;
    QLineEdit* _field = nullptr;
    bool _busy = false;
};

}  // namespace

PopupWrap* showRenameDialog(QWidget* anchor, Clock& clock, const QString& prefill, RenameAction rename)
{
    auto* body = new RenameBody(clock, prefill, std::move(rename));
    auto* popup = new PopupWrap(l10n::AppL10n::of().discoveryRenameTitle(), body, 400, [body] { body->confirm(); });
    popup->setObjectName(QStringLiteral("renameDialog"));
    // A popup that could not be shown is deleted here, and the caller gets null.
    if (!showPopup(anchor, popup)) {
        delete popup;
        return nullptr;
    }
    return popup;
}

}  // namespace client
