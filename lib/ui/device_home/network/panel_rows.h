#pragma once

// The rows the network panels are made of: a label at the left, its control at the
// right, and plain labels that follow the language; and how their load tells a failure.

#include "base/l10n/language_follower.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace client {

class Clock;

inline constexpr int kPanelInputWidth = 220;
inline constexpr int kPanelMargin = 16;

// Outside text is never read as markup.
[[nodiscard]] QLabel* panelLabel(const QString& text, QWidget* parent);
[[nodiscard]] QLabel* panelLabel(l10n::Text text, QWidget* parent);
// The small grey line under a panel's rows.
[[nodiscard]] QLabel* panelNote(l10n::Text text, QWidget* parent);
// `label` at the left, `control` at the right.
[[nodiscard]] QWidget* panelRow(QWidget* label, QWidget* control, QWidget* parent);
// A single-line input `kPanelInputWidth` wide with a hint in the active language.
[[nodiscard]] QLineEdit* panelInput(const char* name, l10n::Text hint, QWidget* parent);

// Awaits the load `panel` started; its failure text in a failure toast unless the
// panel has closed.
[[nodiscard]] QCoro::Task<> awaitLoad(QWidget* panel, Clock& clock, QCoro::Task<std::optional<QString>> loading);

}  // namespace client
