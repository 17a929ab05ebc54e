#pragma once

// What a pan/tilt manager keeps for its initialization dialog while it lives: the
// dialog's inputs and whether a start is running, which holds every dialog's start
// button until it has finished. Owned by the screen.

#include "view_models/target_manager/target_initialization.h"

#include <QObject>

namespace client {

class InitializationState final : public QObject {
    Q_OBJECT
public:
    explicit InitializationState(QObject* parent = nullptr) : QObject(parent) {}

    initialization::InitValues values;

    [[nodiscard]] bool initializing() const { return _initializing; }
    void setInitializing(bool on);

Q_SIGNALS:
    void initializingChanged(bool on);

private:
    bool _initializing = false;
};

}  // namespace client
