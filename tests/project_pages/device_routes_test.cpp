// The two device pages as the project area registers them: made from their inputs,
// refused without them.

#include "project_pages/pages_fixture.h"

#include "ui/pages/project/device_bind_page.h"
#include "ui/pages/project/device_modify_page.h"
#include "ui/pages/project/project_routes.h"

#include <QLineEdit>

#include <memory>

namespace {

using client::Json;

class DeviceRoutes : public project_pages_test::PagesFixture {
protected:
    // Registers the project area's screens afresh for each call and builds the named one. The
    // caller owns the result; a null result means the screen refused its inputs.
    std::unique_ptr<QWidget> build(const char* name, shell::ScreenInputs inputs)
    {
        const shell::RegisteredScreens screens(client::projectRoutes(*services).screens);
        return std::unique_ptr<QWidget>(screens.build(QString::fromLatin1(name), inputs));
    }
};

TEST_F(DeviceRoutes, MakeThePagesFromTheirInputsOnly)
{
    // Without a project as its context the bind page is not made.
    EXPECT_FALSE(build("device_bind", {}));
    shell::ScreenInputs bind;
    bind.context = client::ProjectInfo{cloud::AssetId(project_pages_test::uuid('a', 1)), QStringLiteral("North")};
    EXPECT_TRUE(dynamic_cast<client::DeviceBindPage*>(build("device_bind", bind).get()));

    cloud::PlatformDevice device;
    device.id = cloud::DeviceId(project_pages_test::uuid('d', 1));
    device.name = QStringLiteral("WY0101");
    shell::ScreenInputs edit;
    edit.context = device;
    edit.json["projectId"] = client::str(project_pages_test::uuid('a', 1));
    edit.json["displayName"] = "Deck";
    const auto page = build("device_modify", edit);
    auto* modify = dynamic_cast<client::DeviceModifyPage*>(page.get());
    ASSERT_TRUE(modify);
    // The display name passed in wins over the platform name "WY0101" held by the device.
    EXPECT_EQ(modify->nameField()->text(), QStringLiteral("Deck"));
    // Known directly after building, without waiting for a project list.
    EXPECT_EQ(modify->chosenProjectId(), project_pages_test::uuid('a', 1));

    // A number where the id is expected as text makes the whole page be refused, rather than
    // opening it without a project.
    edit.json["projectId"] = 7;
    EXPECT_FALSE(build("device_modify", edit));
    // Replaces the wrong number, so that the missing device is what the next check is about.
    edit.json["projectId"] = nullptr;
    edit.context.reset();
    EXPECT_FALSE(build("device_modify", edit));
}

}  // namespace
