#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace client {

// A label that shows `text` as it is, never as rich text.
[[nodiscard]] QLabel* plainLabel(const QString& text, QWidget* parent);
// A dialog's title: a plain label in bold, 1.2 times the size of the font.
[[nodiscard]] QLabel* dialogTitle(const QString& text, QWidget* parent);

}  // namespace client
