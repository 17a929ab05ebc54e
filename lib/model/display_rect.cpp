/*
 * Formats the four edges with one decimal each, so 245 prints as 245.0.
 */
#include "model/display_rect.h"

namespace client {

QString DisplayRect::toString() const
{
    const auto fixed = [](double v) { return QString::number(v, 'f', 1); };
    return QStringLiteral("Rect.fromLTRB(%1, %2, %3, %4)").arg(fixed(left), fixed(top), fixed(right), fixed(bottom));
}

}  // namespace client
