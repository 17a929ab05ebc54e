#pragma once

// The monochrome glyphs of the account tab: the menu rows' icons, the chevron, the
// unread button's bell and the avatar's head, drawn in one colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace client {

enum class AccountGlyph { notification, assignment, book, article, information, contact, chevron, person };

// `size` logical pixels square.
[[nodiscard]] QPixmap accountGlyph(AccountGlyph glyph, const QColor& color, int size);
[[nodiscard]] QIcon accountIcon(AccountGlyph glyph, const QColor& color, int size = 24);

}  // namespace client
