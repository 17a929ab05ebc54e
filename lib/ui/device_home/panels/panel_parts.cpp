/*
 * Builds the common parts of the settings panels and carries a save to its end. A panel lays out
 * its rows in the shared column and is wrapped in a pop-up whose Confirm starts its save; the
 * outcome comes back through awaitSave(), which passes it to finishSave() for the toast and the
 * close. The panel may be destroyed while the save runs, so it is touched afterwards only if its
 * guard still holds.
 */
#include "ui/device_home/panels/panel_parts.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace client {

QVBoxLayout* panelColumn(QWidget* panel)
{
    // Both settings are needed: the role picks the colour, but a plain child widget paints no
    // background of its own until auto-fill is on.
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(kPanelMargin, 8, kPanelMargin, 8);
    column->setSpacing(0);
    return column;
}

QCheckBox* addSwitchRow(QVBoxLayout* column, l10n::Text text, const char* name, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 8, 0, 8);
    auto* label = new QLabel(line);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    l10n::liveText(label, &QLabel::setText, text);
    auto* box = new QCheckBox(line);
    box->setObjectName(QLatin1String(name));
    box->setCursor(Qt::PointingHandCursor);
    layout->addWidget(label, 1);
    layout->addWidget(box, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(line);
    return box;
}

void setSwitch(QCheckBox* box, bool on)
{
    // Without the block, setting a switch from a render would emit toggled and run the form's
    // setter again as if the user had tapped it.
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

PopupWrap* showPanel(QWidget* anchor, QWidget* panel, l10n::Text title, const char* name,
                     std::function<void()> onConfirm)
{
    auto* popup = new PopupWrap((l10n::AppL10n::of().*title)(), panel, PopupWrap::kPanelWidth, std::move(onConfirm));
    popup->setObjectName(QLatin1String(name));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, title);
    showPopup(anchor, popup);
    return popup;
}

void finishSave(QWidget* panel, const PanelOutcome& outcome, Clock& clock, AfterSave afterSave)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (outcome.result) {
    case PanelSave::invalid:
        showToast(panel, outcome.message, clock);
        break;
    case PanelSave::saved:
        // The toast is placed through `panel`, so it comes before the close.
        showToast(panel, t.operationSuccessful(), clock, ToastKind::success);
        closePopup(panel);
        if (afterSave)
            afterSave();
        break;
    case PanelSave::unchanged:
        closePopup(panel);
        break;
    case PanelSave::failed:
        showToast(panel, t.operationFailed(), clock, ToastKind::failure);
        break;
    case PanelSave::busy:
        break;
    }
}

// `afterSave` is held by value in the coroutine, so it still exists when the panel that supplied
// it has gone.
QCoro::Task<> awaitSave(QWidget* panel, Clock& clock, QCoro::Task<PanelOutcome> saving, AfterSave afterSave)
{
    const LifeGuard guard(panel);
    const PanelOutcome outcome = co_await std::move(saving);
    if (guard)
        finishSave(panel, outcome, clock, afterSave);
}

}  // namespace client
