#pragma once

// The form pieces the device binding, device edit and monitoring point pages share:
// the frame of a form that places a marker on the project's floor plan; a white card
// with a header of a glyph, a title and a note on the right; a row of a label (" ※"
// in the error colour when required) and its field, the labels of a form as wide as
// its widest; a divider; and the grey 40-pixel selector field with a drop-down arrow
// that opens a picker.

#include "ui/components/glyph_icon.h"

#include <QColor>
#include <QPointF>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace client {

class AppBar;
class FloorPlanBox;
class FloorPlanImageLoader;
struct ProjectInfo;

// A page of an app bar over a scroll area that starts with the marker map: the
// header line and the project's first floor plan (`mapHeight` pixels, a cross
// cursor). The caller adds its cards to `column`, then the bottom button.
struct MarkerForm {
    QWidget* page = nullptr;
    AppBar* bar = nullptr;
    QWidget* body = nullptr;  // the scroll area's content
    QVBoxLayout* column = nullptr;
    QLabel* header = nullptr;
    FloorPlanBox* map = nullptr;
};
[[nodiscard]] MarkerForm markerForm(QWidget* page, const QString& title, const ProjectInfo& project,
                                    FloorPlanImageLoader& images, int mapHeight);
// Ends the cards and puts the 44-pixel button under the scroll area.
[[nodiscard]] QPushButton* markerFormButton(const MarkerForm& form, const QString& text);
// The header's "Marker Map (X:… Y:…)" and the map's one marker at `percent`.
void showFormMarker(const MarkerForm& form, QPointF percent, const QString& id, const QColor& colour, bool device);

// A white rounded card named `name` and the column of its rows.
struct FormCard {
    QFrame* frame = nullptr;
    QVBoxLayout* column = nullptr;
};
[[nodiscard]] FormCard deviceFormCard(const QString& name, QWidget* parent);
// The card's header of `glyph`, `title` and the note that "※" marks what is required.
[[nodiscard]] QWidget* requiredFormHeader(Glyph glyph, const QString& title, QWidget* parent);
[[nodiscard]] QFrame* deviceFormDivider(QWidget* parent);

// Takes `title` and `note` (none: nothing on the right).
[[nodiscard]] QWidget* deviceFormHeader(Glyph glyph, QLabel* title, QLabel* note, QWidget* parent);
[[nodiscard]] QWidget* deviceFormRow(const QString& label, QWidget* field, bool required, QWidget* parent);
// Gives every row label inside `form` the width of the widest, now and each time the
// form is shown or its font or style changes, so the fields line up and no label is cut.
void alignFormLabels(QWidget* form);
// "※" in the error colour between two plain texts, as a label's rich text.
[[nodiscard]] QString requiredMarkText(const QString& before, const QString& after);

[[nodiscard]] QPushButton* deviceSelector(QWidget* parent);
// The value, or a hint in grey.
void setSelectorText(QPushButton* selector, const QString& text, bool hint);
[[nodiscard]] bool selectorShowsHint(const QPushButton* selector);

}  // namespace client
