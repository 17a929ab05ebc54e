#pragma once

// The form pieces the device binding and device edit pages share: a card header with
// a glyph, a title and a note on the right; a row of a label (" ※" in the error
// colour when required) and its field, the labels of a form as wide as its widest;
// and the grey 40-pixel selector field with a drop-down arrow that opens a picker.

#include "ui/components/glyph_icon.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace client {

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
