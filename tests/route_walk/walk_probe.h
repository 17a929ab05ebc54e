#pragma once

// What a user would see of the wrong language or the wrong theme on a page: the
// visible texts that are another language's table entry, and the share of a grab
// painted in the other theme's base colours.

#include "base/l10n/enum/language.h"

#include <QImage>
#include <QStringList>

class QWidget;

namespace walk {

// Each visible text under `root` (labels, buttons, tabs, placeholders, list items)
// that is a text of another language's table and of none of `language`'s, as
// "<widget class> '<text>'".
[[nodiscard]] QStringList foreignTexts(const QWidget& root, l10n::Language language);

// The share of `image`'s pixels that are the page background or the canvas of the
// theme not in force: the light one's when `dark`, else the dark one's.
[[nodiscard]] double otherThemeShare(const QImage& image, bool dark);

}  // namespace walk
