#pragma once

// One target of the T8L list: id and role tags, the shared tag line, when it was last
// initialised, and the four operations (reference point, setting, initialisation,
// delete). While the target initialises, a ring and "Initializing..." stand in
// place of the initialisation button. A tap beside the buttons selects it. The card
// shows one row of the list's model and keeps no state: the list builds it again
// when the rows change.

#include "view_models/target_list_view_model_rows.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

namespace client {

class Clock;

class T8LTargetCard final : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Target&)> onTap;
        std::function<void(const Target&)> onReferencePoint;
        std::function<void(const Target&)> onSetting;
        std::function<void(const Target&)> onInitialize;
        std::function<void(const Target&)> onDelete;
    };

    // The clock turns the ring and dates the "Last initialization" line.
    T8LTargetCard(const TargetListRow& row, Clock& clock, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const Target& target() const { return _target; }
    [[nodiscard]] bool selected() const { return _selected; }
    [[nodiscard]] QString idText() const;
    // The header's role tags, then the tag line, as shown.
    [[nodiscard]] const QStringList& tags() const { return _tags; }
    // Empty when the target was never initialised.
    [[nodiscard]] QString initializationText() const;
    [[nodiscard]] QLabel* badge() const { return _badge; }
    [[nodiscard]] QPushButton* referenceButton() const { return _reference; }
    [[nodiscard]] QPushButton* settingButton() const { return _setting; }
    // Null while initialising.
    [[nodiscard]] QPushButton* initializeButton() const { return _initialize; }
    // Null unless initialising: the ring's label.
    [[nodiscard]] QLabel* initializingLabel() const { return _initializing; }
    [[nodiscard]] QPushButton* deleteButton() const { return _delete; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildInitialization(const TargetListRow& row, Clock& clock);

    Target _target;
    bool _selected;
    Actions _actions;
    QStringList _tags;
    QLabel* _id;
    QLabel* _init = nullptr;
    QLabel* _badge = nullptr;
    QPushButton* _reference;
    QPushButton* _setting;
    QPushButton* _initialize = nullptr;
    QLabel* _initializing = nullptr;
    QPushButton* _delete;
};

}  // namespace client
