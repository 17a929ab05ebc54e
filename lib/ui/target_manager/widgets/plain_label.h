#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace client {

// A label that shows `text` as it is, never as rich text.
[[nodiscard]] QLabel* plainLabel(const QString& text, QWidget* parent);

}  // namespace client
