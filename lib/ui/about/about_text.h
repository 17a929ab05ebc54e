#pragma once

// The text styles the about and contact pages share.

#include <QString>

class QLabel;
class QWidget;

namespace app {

enum class AboutText { title, body, small };

// A plain-text label in that style.
[[nodiscard]] QLabel* newAboutLabel(AboutText style, QWidget* parent);

}  // namespace app
