#pragma once

// The fallback dialog of the cruise path sheet, a centre pop-up over its window
// (its questions are ConfirmDialog's). Cancel and the close icon answer nothing; the
// answer callback runs after the dialog closed.

#include "instrument/rpc/m7/cruise_path.h"

#include <QString>

#include <functional>

class QWidget;

namespace client {

class PopupWrap;

// "Add Fallback Path" for `path`: the whole path (chosen at first) or one of its
// points; Confirm answers the reference.
PopupWrap* showFallbackForDialog(QWidget* anchor, const CruisePath& path,
                                 std::function<void(const FallbackForRef& ref)> onResult);

}  // namespace client
