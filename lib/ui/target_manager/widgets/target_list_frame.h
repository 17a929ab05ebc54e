#pragma once

// The frame the target lists share (the M7 and M9 Targets tabs, the T8L list): a
// frameless scroll area over a padded column, the search field, and the column of
// cards at the end.

class QLineEdit;
class QScrollArea;
class QString;
class QVBoxLayout;
class QWidget;

namespace client {

// Names `list` and sets it up; returns the column of the content it makes, which
// the caller hands to `list` (setWidget) once filled.
[[nodiscard]] QVBoxLayout* setUpTargetList(QScrollArea* list, const QString& name, QWidget*& content);

// The search field, named `name`, added to `column`.
[[nodiscard]] QLineEdit* addTargetSearch(QVBoxLayout* column, QWidget* content, const QString& name);

// The cards' column, added to `column` and followed by a stretch.
[[nodiscard]] QVBoxLayout* addCardColumn(QVBoxLayout* column);

}  // namespace client
