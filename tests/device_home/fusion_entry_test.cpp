// The way from an instrument's home screen to the fusion editor: "3D Fusion" (the
// fusion list), then "Add Fusion", pushed by name with the instrument's scope.

#include "home_fixture.h"

#include "ui/components/app_bar.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/device_home_routes.h"
#include "ui/pages/fusion/fusion_manage_page.h"
#include "ui/pages/fusion/fusion_save_page.h"
#include "ui/shell/screen_factory.h"

#include <QPushButton>

namespace hometest {
namespace {

TEST_F(HomeFixture, FusionEntryOpensTheEditorInCreateMode)
{
    router->setScreens(std::make_unique<shell::RegisteredScreens>(client::deviceHomeRoutes(*services).screens));
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    page->toPath(client::device_home::kFusionManage);
    QWidget* fusionPage = router->currentPage();
    ASSERT_NE(qobject_cast<client::FusionManagePage*>(fusionPage), nullptr);
    auto* add = fusionPage->findChild<QPushButton*>(QStringLiteral("addFusion"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add Fusion"));
    add->click();
    ASSERT_TRUE(support::waitUntil([&] { return qobject_cast<client::FusionSavePage*>(router->currentPage()); }));
    auto* editor = qobject_cast<client::FusionSavePage*>(router->currentPage());
    EXPECT_EQ(editor->findChild<client::AppBar*>()->title(), QStringLiteral("Add Fusion"));
    EXPECT_EQ(editor->findChild<QPushButton*>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
}

}  // namespace
}  // namespace hometest
