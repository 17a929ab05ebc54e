/*
 * Gives screens awaitable dialogs through a replaceable interface. dialogsFor() looks for a set
 * installed on the widget or its ancestors and falls back to one shared standard set, which opens
 * the real dialogs. The file picker is the involved one: it turns the signals of a self-deleting
 * dialog into a single answer that a coroutine can wait for.
 */
#include "ui/components/screen_dialogs.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/column_picker.h"
#include "ui/components/modal_overlay.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace client {
namespace {

constexpr const char* kDialogsProperty = "screenDialogs";

// Relays the first answer and drops later ones, because a dialog reports both its finish and its
// destruction. It is owned by the waiting coroutine, so it outlives the dialog.
class FileAnswer final : public QObject {
    Q_OBJECT
public:
    void give(const std::optional<QString>& path)
    {
        if (_given)
            return;
        _given = true;
        Q_EMIT given(path);
    }

Q_SIGNALS:
    void given(std::optional<QString> path);

private:
    bool _given = false;
};

class StandardDialogs final : public ScreenDialogs {
public:
    QCoro::Task<bool> confirm(QWidget* anchor, ConfirmRequest request) override
    {
        return ConfirmDialog::open(anchor, std::move(request));
    }

    QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, WheelRequest request) override
    {
        // The qualifier is needed: a plain pickRow would name this member, not the free function.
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
        // Parented to the window, so the dialog is destroyed with it; the destroyed connection
        // below then ends the wait.
        auto* dialog = new QFileDialog(anchor ? anchor->window() : nullptr, request.title, folder);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNameFilters(request.filters);
        dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving may name a file that does not exist yet; opening may not.
        dialog->setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The dialog runs its own loop, so its answer is awaited as a signal. Not one of the
        // dialog's own: an awaited signal is delivered queued to its sender, and a dialog that
        // deletes itself on close is gone before that delivery, which would leave the asker
        // waiting for good.
        auto answer = std::make_unique<FileAnswer>();
        FileAnswer* out = answer.get();
        // Shared by the handlers, so the path is still readable while the dialog is being
        // destroyed. It stays empty on cancel.
        auto chosen = std::make_shared<std::optional<QString>>();
        // Using out as the context drops these connections once the coroutine frame, which owns
        // it, is gone.
        QObject::connect(dialog, &QFileDialog::fileSelected, out, [chosen](const QString& path) { *chosen = path; });
        QObject::connect(dialog, &QFileDialog::finished, out, [out, chosen] { out->give(*chosen); });
        // Gone with its window without an answer.
        QObject::connect(dialog, &QObject::destroyed, out, [out, chosen] { out->give(*chosen); });
        // open() returns at once, unlike exec(), so the coroutine can suspend instead of nesting
        // an event loop.
        dialog->open();
        const std::optional<QString> path = co_await qCoro(out, &FileAnswer::given);
        co_return path;
    }
};

}  // namespace

// Overrides the caller's save flag, so the picker is asked for an existing file. The name is the
// last part of the path: "/data/a.png" gives "a.png".
QCoro::Task<std::optional<PickedFile>> ScreenDialogs::pickOpenFile(QWidget* anchor, FileRequest request)
{
    request.save = false;
    const std::optional<QString> path = co_await pickFile(anchor, std::move(request));
    if (!path)
        co_return std::nullopt;
    const QFileInfo info(*path);
    co_return PickedFile{info.fileName(), *path, info.size()};
}

ScreenDialogs& ScreenDialogs::standard()
{
    // Created on first use and shared by all callers; it holds no state of its own.
    static StandardDialogs dialogs;
    return dialogs;
}

ScreenDialogs& dialogsFor(const QWidget* widget)
{
    // The nearest installed set wins over one further out. A null widget skips the loop and gets
    // the standard set.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant installed = w->property(kDialogsProperty);
        if (installed.isValid())
            return *static_cast<ScreenDialogs*>(installed.value<void*>());
    }
    return ScreenDialogs::standard();
}

void installDialogs(QWidget* root, ScreenDialogs* dialogs)
{
    // The pointer is cast from ScreenDialogs* to void*, matching the cast back in dialogsFor().
    // The widget does not own the set, which must stay alive while installed. An invalid QVariant
    // removes the property.
    root->setProperty(kDialogsProperty, dialogs ? QVariant::fromValue(static_cast<void*>(dialogs)) : QVariant());
}

}  // namespace client

#include "screen_dialogs.moc"
