#pragma once

// What an office screen asks the user, each awaited with co_await (never exec() in a
// coroutine): a confirmation, a wheel picker, a bottom sheet, a file. A click beside
// it or Esc counts as cancel. After the await the screen checks it is still open.
//
// A screen reaches them through dialogsFor(this): the ones installed on a widget
// around it (tests install recording doubles on their window), else the App's own.

#include "base/picked_file.h"
#include "ui/components/confirm_dialog.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace client {

struct WheelRequest {
    QString title;
    QStringList options;
    int startRow = 0;
};

struct FileRequest {
    QString title;
    QString folder;      // where the dialog opens; empty: the documents folder
    QStringList filters;  // "Pictures (*.png *.jpg)"
    bool save = false;   // a file to write rather than one to read
};

class ScreenDialogs {
public:
    virtual ~ScreenDialogs() = default;

    // True only for the confirm button.
    [[nodiscard]] virtual QCoro::Task<bool> confirm(QWidget* anchor, ConfirmRequest request) = 0;
    // The chosen row by the picker rule; none on cancel.
    [[nodiscard]] virtual QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, WheelRequest request) = 0;
    // Takes `sheet`; what it closed with (closeSheet), none on cancel.
    [[nodiscard]] virtual QCoro::Task<QVariant> openSheet(QWidget* anchor, QWidget* sheet, double heightCap) = 0;
    // The chosen file's path; none on cancel.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* anchor, FileRequest request) = 0;
    // A file to read with what the picker reports of it; none on cancel. By default
    // pickFile() and the file's name and size as the file system gives them.
    [[nodiscard]] virtual QCoro::Task<std::optional<PickedFile>> pickOpenFile(QWidget* anchor, FileRequest request);

    // The App's own, over the window of the anchor.
    [[nodiscard]] static ScreenDialogs& standard();
};

// The dialogs installed on `widget` or the nearest widget around it, else standard().
[[nodiscard]] ScreenDialogs& dialogsFor(const QWidget* widget);
// Makes `dialogs` answer for `root` and every widget inside it; null removes them.
void installDialogs(QWidget* root, ScreenDialogs* dialogs);

}  // namespace client
