#pragma once

// One target of the M7 manager's list: id and role tags, the info tags, its cruise
// place, when it was last initialised and the three actions.

#include "ui/target_manager/widgets/target_card.h"

namespace client {

class M7TargetCard final : public TargetCard {
    Q_OBJECT
public:
    using Actions = TargetCardActions;

    M7TargetCard(Target target, bool selected, qint64 nowMs, Actions actions, QWidget* parent = nullptr);

    // The cruise line ("Path: 1  Point: 2"), empty without a path.
    [[nodiscard]] const QStringList& cruiseLine() const { return cruiseParts(); }
};

}  // namespace client
