#pragma once

// The about and contact pages keep the toolkit's default light look in every theme
// mode: white backgrounds and dark text. Set as a style sheet of the page, so it
// holds under the application's sheet.

#include <QString>

class QWidget;

namespace app {

// `page` needs its object name first.
void makeLightPage(QWidget* page);

}  // namespace app
