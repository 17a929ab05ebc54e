#pragma once

// One target of the T8L list: id and role tags, the shared tag line, when it was last
// initialised, and the four operations (reference point, setting, initialisation,
// delete). While the target initialises, a ring and "Initializing..." stand in
// place of the initialisation button. A tap beside the buttons selects it. The card
// shows one row of the list's model and keeps no state: the list builds it again
// when the rows change.

#include "ui/target_manager/widgets/target_card.h"
#include "view_models/target_list_view_model_rows.h"

class QLabel;
class QPushButton;

namespace client {

class Clock;

class T8LTargetCard final : public TargetCard {
    Q_OBJECT
public:
    struct Actions : TargetCardActions {
        std::function<void(const Target&)> onInitialize;
    };

    // The clock turns the ring and dates the "Last initialization" line.
    T8LTargetCard(const TargetListRow& row, Clock& clock, Actions actions, QWidget* parent = nullptr);

    // Null while initialising.
    [[nodiscard]] QPushButton* initializeButton() const { return _initialize; }
    // Null unless initialising: the ring's label.
    [[nodiscard]] QLabel* initializingLabel() const { return _initializing; }

private:
    QWidget* _buildInitialization(const TargetListRow& row, Clock& clock);

    std::function<void(const Target&)> _onInitialize;
    QPushButton* _initialize = nullptr;
    QLabel* _initializing = nullptr;
};

}  // namespace client
