#pragma once

// What the fill-light, vision sensor, watermark and battery panels share: their
// rows, their pop-up, and the end of a save (the message, the close, then the
// opener's callback).

#include "base/clock.h"
#include "base/l10n/language_follower.h"
#include "view_models/panel_save.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QCheckBox;
class QVBoxLayout;
class QWidget;

namespace client {

class PopupWrap;

// Run after a successful save, once the panel has closed; it must not use the panel.
using AfterSave = std::function<void()>;

inline constexpr int kPanelMargin = 16;

// The panel's column, its content on the theme's base colour.
QVBoxLayout* panelColumn(QWidget* panel);

// A row with `text` at the left and a switch at the right, appended to `column`.
QCheckBox* addSwitchRow(QVBoxLayout* column, l10n::Text text, const char* name, QWidget* parent);
// The switch shows `on` without telling its listeners.
void setSwitch(QCheckBox* box, bool on);

// `panel` in a centre pop-up titled `title` over the window of `anchor`; Confirm runs
// `onConfirm`.
PopupWrap* showPanel(QWidget* anchor, QWidget* panel, l10n::Text title, const char* name,
                     std::function<void()> onConfirm);

// Shows how the save ended over `panel`: its message, or "successful" then the close
// and `afterSave`, or "failed" (the panel stays open). Nothing for busy; unchanged
// closes without a message.
void finishSave(QWidget* panel, const PanelOutcome& outcome, Clock& clock, AfterSave afterSave);
// Awaits the save `panel` started, then finishSave() unless the panel has closed.
[[nodiscard]] QCoro::Task<> awaitSave(QWidget* panel, Clock& clock, QCoro::Task<PanelOutcome> saving,
                                      AfterSave afterSave);

}  // namespace client
