#pragma once

// The look the initialization dialogs share: a card with a tinted header strip (the
// icon in a tinted square, the title) over its content, and a soft drop shadow.

#include "ui/target_manager/widgets/plain_label.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QObject;
class QVBoxLayout;
class QWidget;

namespace client {

// A card holding `content` (re-parented into it) under the strip; the card takes
// `content`'s parent.
[[nodiscard]] QWidget* buildSettingCard(QWidget* content, const QColor& accent, QWidget* icon, const QString& title);

// A card's content under `body`, with no margins; its column comes back through `column`.
[[nodiscard]] QWidget* settingCardContent(QWidget* body, QVBoxLayout*& column);
// An icon, a label and the field, on one line.
void addSettingRow(QVBoxLayout* into, QWidget* icon, const QString& label, QWidget* field);

// Fills `box` with one entry per id, labelled by `label`, and shows `shown`'s entry;
// with no entry for it the hint shows and the value stays.
void fillIdBox(QComboBox* box, const std::vector<qint64>& ids, std::optional<qint64> shown,
               const std::function<QString(qint64)>& label);
// Calls `chosen` with the id of the entry the user picks in `box`, while `context` lives.
void onIdChosen(QComboBox* box, QObject* context, std::function<void(qint64)> chosen);

void addSoftShadow(QWidget* widget, int blur);

// "rgba(r, g, b, a)" for style sheets.
[[nodiscard]] QString styleRgba(QColor color, qreal alpha);

}  // namespace client
