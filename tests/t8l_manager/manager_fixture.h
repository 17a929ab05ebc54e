#pragma once

// The T8L target manager pushed on a router in a shown window, over the run's services
// on fakes and a real connection set for a FakeInstrument playing a T8L on loopback.
// Time is the fake clock's.

#include "support/target_manager_fixture.h"
#include "ui/target_manager/t8l/t8l_target_manage.h"

namespace t8ltest {

using support::kManagerDeviceId;

class ManagerFixture : public support::TargetManagerFixture<client::T8LTargetManage> {
protected:
    ManagerFixture() : TargetManagerFixture(QStringLiteral("T8L"))
    {
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
    }

    client::T8LTargetManage* open() { return pushScreen(); }

    QWidget* openThroughTargetManage() { return pushTargetManage(); }
};

}  // namespace t8ltest
