#pragma once

// A page's content as one column, centred and no wider than `maxWidth`: the column
// goes into `centre` between two equal stretches, so a wide window leaves the room on
// either side empty.

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace client {

// The column's layout, without margins and `spacing` apart; its parentWidget() is the
// column, a child of `parent`.
[[nodiscard]] QVBoxLayout* addCentredColumn(QHBoxLayout* centre, QWidget* parent, int maxWidth, int spacing);

}  // namespace client
