/*
 * Builds a logged-in app around a window so that a project screen can be opened and used within a
 * test. The constructor points the services at the fake cloud, logs in with tokens issued there,
 * and only then installs the recorders and shows the window. A test next fills the cloud through
 * the helpers, opens a page as a child of the window, and checks the cloud, the recorders or the
 * toast afterwards. Records that the first load should show have to be stored before the page
 * opens.
 */
#pragma once

// The project screens over the run's services with the real cloud login state on a
// FakeCloud, inside a window whose dialogs and pushed screens are recorded.

#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/log_capture.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/components/toast.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace project_pages_test {

// The number is padded to seven digits behind the kind, so uuid('a', 1) gives
// a0000001-0000-4000-8000-000000000000. The kind has to be a hex digit, and different kinds keep
// equal numbers apart.
inline QString uuid(char kind, int n)
{
    return QStringLiteral("%1%2-0000-4000-8000-000000000000").arg(QLatin1Char(kind)).arg(n, 7, 10, QLatin1Char('0'));
}

// A picture of one colour, as PNG.
inline QByteArray png(int width, int height, Qt::GlobalColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Members are destroyed in reverse order: the window goes first, with the pages it owns, while the
// recorders, cloud and services it may still use exist.
class PagesFixture : public testing::Test {
protected:
    // An administrator's roles when `admin`, set before the login.
    explicit PagesFixture(bool admin = false)
    {
        if (admin)
            cloud.user["roles"] = client::Json::array({"ziv-admin"});
        services.cloudLogin = true;
        // The address has to change before the login below, which would otherwise go to the
        // address set earlier.
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(support::waitUntil([this] { return services->tbClient().loggedIn(); }));
        client::installDialogs(&window, &dialogs);
        shell::installScreens(&window, &screens);
        window.resize(900, 700);
        window.show();
    }

    // Type and location are stored as attributes, not in the asset record. The name (mp-1) differs
    // from the label, so a test can tell which one a page shows.
    QString project(int n, const QString& label, const char* type = "BRIDGE", const char* location = "")
    {
        const QString id = uuid('a', n);
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
        record["name"] = client::str(QStringLiteral("mp-%1").arg(n));
        record["type"] = "MonitoringProject";
        record["label"] = client::str(label);
        cloud.putAsset(record);
        attribute(id, "monitoringType", type);
        attribute(id, "location", location);
        return id;
    }

    // Monitoring point `n`, an asset of its own; its id.
    QString pointAsset(int n, const QString& label)
    {
        const QString id = uuid('b', n);
        client::Json record = client::Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
        record["name"] = client::str(QStringLiteral("pt-%1").arg(n));
        record["type"] = "MonitoringPoint";
        record["label"] = client::str(label);
        cloud.putAsset(record);
        return id;
    }

    // A grey floor plan of 800 by 400 pixels, as PNG.
    static QByteArray planBytes() { return png(800, 400, Qt::lightGray); }

    // Writes to assets only; a device's attribute has to be set on the cloud directly.
    void attribute(const QString& id, const char* key, client::Json value)
    {
        cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"), QString::fromLatin1(key),
                           std::move(value));
    }

    // No toast reads as empty text, so a wait for a certain message simply goes on polling.
    [[nodiscard]] QString toastText() const
    {
        const client::Toast* toast = client::shownToast(&window);
        return toast ? toast->text() : QString();
    }

    support::LogCapture logs;
    support::TestServices services;
    // Takes the clock of the services, so it has to be declared after them.
    support::FakeCloud cloud{services.clock};
    support::RecordingDialogs dialogs;
    support::RecordingScreens screens;
    QWidget window;
};

}  // namespace project_pages_test
