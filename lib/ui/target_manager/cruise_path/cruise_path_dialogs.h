#pragma once

// The small dialogs of the cruise path sheet, as centre pop-ups over its window.
// Cancel and the close icon answer nothing; the answer callbacks run after the
// dialog closed.

#include "instrument/rpc/m7/cruise_path.h"

#include <QString>

#include <functional>

class QWidget;

namespace client {

class PopupWrap;

// A question with Cancel and `confirmText` (red when `danger`).
PopupWrap* showCruiseConfirm(QWidget* anchor, const QString& title, const QString& text, const QString& confirmText,
                             bool danger, std::function<void()> onConfirm);

// "Add Fallback Path" for `path`: the whole path (chosen at first) or one of its
// points; Confirm answers the reference.
PopupWrap* showFallbackForDialog(QWidget* anchor, const CruisePath& path,
                                 std::function<void(const FallbackForRef& ref)> onResult);

}  // namespace client
