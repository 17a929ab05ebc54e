#pragma once

// One target of the M9 Targets tab: the role tags and the id, the info tags, its
// cruise line, when it was last initialised and the three actions.

#include "ui/target_manager/widgets/target_card.h"

namespace client {

class M9TargetCard final : public TargetCard {
    Q_OBJECT
public:
    using Actions = TargetCardActions;

    M9TargetCard(Target target, bool selected, qint64 nowMs, Actions actions, QWidget* parent = nullptr);

    // "Path: 2", "Transfer point: 3->5"; empty without a path.
    [[nodiscard]] const QStringList& cruiseLine() const { return cruiseParts(); }
};

}  // namespace client
