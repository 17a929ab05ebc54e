#pragma once

// What the M7 manager keeps for its initialization dialog while it lives: the
// dialog's inputs (path and point reset from the cruise choice at each opening, the
// direction and gains kept) and whether a start is running, which holds every
// dialog's start button until it has finished. Owned by the screen.

#include "ui/target_manager/m7/m7_initialization_rules.h"

#include <QObject>

namespace client {

class M7InitializationState final : public QObject {
    Q_OBJECT
public:
    explicit M7InitializationState(QObject* parent = nullptr) : QObject(parent) {}

    m7::InitValues values;

    [[nodiscard]] bool initializing() const { return _initializing; }
    void setInitializing(bool on);

Q_SIGNALS:
    void initializingChanged(bool on);

private:
    bool _initializing = false;
};

}  // namespace client
