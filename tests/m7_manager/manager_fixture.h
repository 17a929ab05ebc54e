#pragma once

// The M7 target manager pushed on a router in a shown window, over the run's services
// on fakes and a real connection set for a FakeInstrument playing an M7 on loopback.

#include "support/target_manager_fixture.h"
#include "ui/target_manager/m7/m7_target_manage.h"

#include <QCoreApplication>

namespace m7test {

inline const QString kDeviceId = support::kManagerDeviceId;

using support::target;

class ManagerFixture : public support::TargetManagerFixture<client::M7TargetManage> {
protected:
    ManagerFixture() : TargetManagerFixture(QStringLiteral("M7")) {}

    // As the app opens it: the target-management page, which shows the M7 manager for
    // the holder's model.
    client::M7TargetManage* openThroughTargetManage()
    {
        attributes(QStringLiteral("M7"));
        pushTargetManage();
        EXPECT_NE(page.data(), nullptr);
        EXPECT_TRUE(support::waitUntil([&] { return !pictureCameras().isEmpty(); }));
        support::processEvents();
        return page;
    }

    client::M7TargetManage* open()
    {
        pushScreen();
        // The canvas asks for the camera's picture once it has loaded; tests count the
        // requests that come after that one.
        EXPECT_TRUE(support::waitUntil([&] { return !pictureCameras().isEmpty(); }));
        support::processEvents();
        return page;
    }
};

}  // namespace m7test
