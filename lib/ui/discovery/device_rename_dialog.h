#pragma once

// The "Edit Device Name" dialog: a text field prefilled with the instrument's display
// name, Cancel and Confirm; a click beside it does not close it. Confirm trims the
// text: empty gives a toast, the prefilled text closes without a call, anything else
// runs `rename` and closes with "successful" when it completes, or shows "failed:"
// with the failure's text and stays open for another try.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace client {

class Clock;
class PopupWrap;

using RenameAction = std::function<QCoro::Task<>(QString name)>;

PopupWrap* showRenameDialog(QWidget* anchor, Clock& clock, const QString& prefill, RenameAction rename);

}  // namespace client
