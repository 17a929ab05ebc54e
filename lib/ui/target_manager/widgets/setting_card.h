#pragma once

// The look the initialization dialogs share: a card with a tinted header strip (the
// icon in a tinted square, the title) over its content, and a soft drop shadow.

#include <QColor>
#include <QString>

class QWidget;

namespace client {

// A card holding `content` (re-parented into it) under the strip; the card takes
// `content`'s parent.
[[nodiscard]] QWidget* buildSettingCard(QWidget* content, const QColor& accent, QWidget* icon, const QString& title);

void addSoftShadow(QWidget* widget, int blur);

// "rgba(r, g, b, a)" for style sheets.
[[nodiscard]] QString styleRgba(QColor color, qreal alpha);

}  // namespace client
