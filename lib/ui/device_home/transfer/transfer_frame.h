#pragma once

// What both transfer dialogs are made of: the status tags on top, then either the
// settings (the target and day block first, then what the dialog adds) or the
// progress panel, whose background button closes the pop-up.

#include "ui/device_home/transfer/transfer_widgets.h"

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace client {

class Clock;
class TargetBloc;
class TransferTargetsBlock;

struct TransferFrame {
    TransferFrame(QWidget* dialog, const TargetBloc& targets, Clock& clock, qreal width, const QString& stopText,
                  const QString& backgroundText);

    // The dialog's large button, added at the end of the settings.
    QPushButton* addPrimaryButton(const QString& text) const;
    // `tagList` on top, then the progress panel while running, else the settings.
    void show(const QList<TransferTag>& tagList, bool running) const;
    [[nodiscard]] QStringList tagTexts() const { return transferTagTexts(tags); }

    QVBoxLayout* tags;
    QWidget* settings;
    QVBoxLayout* settingsLayout;
    TransferTargetsBlock* block;
    TransferProgressPanel* progress;
};

// Runs one send to the native library: the failure's text, logged after `what`, or
// none when the library took it.
[[nodiscard]] std::optional<QString> sendToNative(const std::function<void()>& send, const QString& what);

}  // namespace client
