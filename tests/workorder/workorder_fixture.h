#pragma once

// The work-order screens over the run's services, logged in to a FakeCloud holding
// the demo seed (a project with its points, devices and alarms, two work orders and
// two department users), inside a window whose dialogs are recorded.

#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/components/toast.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace workorder_test {

inline const QString kProject = QStringLiteral("a0000000-0000-4000-8000-000000000001");
inline const QString kOtherProject = QStringLiteral("a0000000-0000-4000-8000-000000000007");

inline QString seeded(char kind, int n)
{
    return QLatin1Char(kind) + QStringLiteral("0000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class WorkorderFixture : public testing::Test {
protected:
    WorkorderFixture()
    {
        EXPECT_EQ(cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json")), QString());
        // The seeded work orders' creator.
        cloud.user["userId"] = "u0000001";
        services.cloudLogin = true;
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        EXPECT_TRUE(support::waitUntil([this] { return services->tbClient().loggedIn(); }));
        client::installDialogs(&window, &dialogs);
        window.resize(900, 700);
        window.show();
        cloud.http().clearRequests();
    }

    [[nodiscard]] QString toastText() const
    {
        const client::Toast* toast = client::shownToast(&window);
        return toast ? toast->text() : QString();
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::RecordingDialogs dialogs;
    QWidget window;
};

}  // namespace workorder_test
