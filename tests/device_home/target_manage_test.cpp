// The target-manager entry: the family manager by model, and the unknown-model toast.

#include "home_fixture.h"

#include "ui/device_home/device_home_registry.h"
#include "ui/target_manager/target_manage.h"

#include <QPushButton>

namespace hometest {
namespace {

// Opens the device home for a saved but unreachable device, goes to the target manager and checks
// which family manager is shown. The model reaches the page through the attribute set in the
// device holder, so the parameterised test fills that set before navigating, while the canvas test
// changes it with the page already open. The last test asks the static managerKeyFor directly,
// without a page.
struct ModelCase {
    const char* name;
    std::optional<QString> model;  // none: no attributes
    QString manager;
    const char* toast;  // "" for none
};

class TargetManager : public HomeFixture, public testing::WithParamInterface<ModelCase> {};

TEST_P(TargetManager, OpensTheManagerOfTheFamily)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    // The row without a model leaves the holder untouched, which is a different start from a set
    // whose model is unknown.
    if (GetParam().model) {
        client::WyDeviceAttribute attribute;
        attribute.model = *GetParam().model;
        set().device()->add(client::UpdateDeviceAttributes{attribute});
        // The state is awaited before navigating; otherwise the page could open before the model
        // is there and take the fallback.
        ASSERT_TRUE(support::waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }));
    }
    // A reload is observed through its log line. The count is compared with the one taken before
    // navigating, so lines logged earlier do not pass for this reload.
    const auto reloads = [this] { return logs.texts().filter(QStringLiteral("当前加载的标靶集所属设备Id: ")).size(); };
    const auto before = reloads();
    page->toPath(client::device_home::kTargetManage);
    auto* manager = qobject_cast<client::TargetManage*>(router->currentPage());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->shownManager(), GetParam().manager);
    ASSERT_TRUE(support::waitUntil([&] { return reloads() > before; })) << "the targets are reloaded";
    // Time and events move on before the toast is read, so in rows that expect none a wrong toast
    // has had its chance to appear.
    services.clock.advance(1);
    support::processEvents();
    EXPECT_EQ(toast(), QString::fromUtf8(GetParam().toast));
}

// P4 and the unknown X1 end at the same manager, and the toast is what tells a known model from
// the fallback. Without attributes the model in the message is empty, hence the trailing space.
INSTANTIATE_TEST_SUITE_P(
    Models, TargetManager,
    testing::Values(ModelCase{"n5LowerCase", QStringLiteral("n5"), client::device_home::kM7TargetManage, ""},
                    ModelCase{"m9l6k", QStringLiteral("M9L6K"), client::device_home::kM9TargetManage, ""},
                    ModelCase{"p4", QStringLiteral("P4"), client::device_home::kT8LTargetManage, ""},
                    ModelCase{"unknown", QStringLiteral("X1"), client::device_home::kT8LTargetManage,
                              "Error: unknown device model X1"},
                    ModelCase{"noAttributes", std::nullopt, client::device_home::kT8LTargetManage,
                              "Error: unknown device model "}),
    [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// Until the attributes say otherwise the fixed-camera canvas offers two cameras, then
// the model's.
TEST_F(HomeFixture, FixedCameraCanvasFollowsTheModelsCameras)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    page->toPath(client::device_home::kTargetManage);
    auto* manager = qobject_cast<client::TargetManage*>(router->currentPage());
    ASSERT_NE(manager, nullptr);
    // Finds the camera buttons by object name and sorts them, so the comparison does not depend on
    // the order of the child widgets.
    const auto tags = [manager] {
        QStringList names;
        for (auto* tag : manager->findChildren<QPushButton*>()) {
            if (tag->objectName().startsWith(QStringLiteral("roiCameraTag")))
                names << tag->objectName();
        }
        names.sort();
        return names;
    };
    EXPECT_EQ(tags(), (QStringList{"roiCameraTag0", "roiCameraTag1"}));
    client::WyDeviceAttribute attribute;
    attribute.model = QStringLiteral("P4");
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    // A model with one camera gets no tags at all, not a single one, since there is nothing to
    // choose.
    ASSERT_TRUE(support::waitUntil([&] { return tags().isEmpty(); })) << "P4 has one camera";
    EXPECT_EQ(manager->shownManager(), client::device_home::kT8LTargetManage);
    attribute.model = QStringLiteral("T8L");
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    // Going back to a two-camera model has to bring the tags back on the page that is already
    // open.
    ASSERT_TRUE(support::waitUntil([&] { return tags().size() == 2; }));
}

// Case does not matter, M9L belongs with M9L6K to the M9 manager, and a null model text takes the
// same fallback as an unknown one.
TEST(TargetManagerChoice, FollowsTheModelText)
{
    EXPECT_EQ(client::TargetManage::managerKeyFor(QStringLiteral("m7")), client::device_home::kM7TargetManage);
    EXPECT_EQ(client::TargetManage::managerKeyFor(QStringLiteral("M9L")), client::device_home::kM9TargetManage);
    EXPECT_EQ(client::TargetManage::managerKeyFor(QString()), client::device_home::kT8LTargetManage);
}

}  // namespace
}  // namespace hometest
