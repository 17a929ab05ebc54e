#pragma once

// Keeps a text in the active language: `apply` runs at once and again on every
// QEvent::LanguageChange that reaches `target` (every widget, and every object child
// of one, gets it when the language is activated). The follower is a child of
// `target`, so it goes with it.

#include "base/l10n/gen/app_l10n.h"

#include <QObject>

#include <functional>

namespace l10n {

// A text of the table without parameters.
using Text = QString (AppL10n::*)() const;

void followLanguage(QObject* target, std::function<void()> apply);
// The same without the first run: only on changes.
void onLanguageChange(QObject* target, std::function<void()> apply);

// The text that `member` of the active table gives, set through `set` now and on
// every language change: liveText(label, &QLabel::setText, &AppL10n::cancel).
template <typename Target, typename Owner>
void liveText(Target* target, void (Owner::*set)(const QString&), Text member)
{
    followLanguage(target, [target, set, member] { (target->*set)((AppL10n::of().*member)()); });
}

}  // namespace l10n
