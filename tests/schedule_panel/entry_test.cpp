// The home screen's entry: the model comes from the instrument state.

#include "schedule_panel_fixture.h"

#include "base/app_paths.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"

#include <QLabel>

namespace schedulepaneltest {
namespace {

// Opens the schedule panel through showMeasurementSchedulePanel() and checks that the form's
// defaults follow the model held in the device bloc. A bloc, repository and database are built
// over the fixture's services, an attribute event puts a model into the state, and the default
// mode then shows which model was read. The members are declared in dependency order, since later
// ones take earlier ones as arguments.
class ScheduleEntry : public SchedulePanelFixture {
protected:
    // The attribute cache is written in the background: let it end before the files go.
    void TearDown() override
    {
        support::processEvents();
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    // Read after the base constructor has run, so it already holds the fake cloud's address.
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, services->instrument(), paths, network, services.clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository,
                                services->instrument()};
};

TEST_F(ScheduleEntry, OpensTimedForTheStatesModel)
{
    struct Row {
        const char* model;  // none: the state has no attribute set yet
        client::MeasureScheduleMode defaultMode;
    };
    // With no answer and no login the form keeps its defaults, so the mode can only come from the
    // model.
    instrumentUnreachable();
    // The row without a model must stay first: one bloc serves the whole loop and nothing here
    // clears an attribute once it is set.
    for (const Row& row : {Row{nullptr, client::MeasureScheduleMode::sync}, Row{"M7", client::MeasureScheduleMode::cruise}}) {
        SCOPED_TRACE(row.model ? row.model : "none");
        if (row.model) {
            client::WyDeviceAttribute attribute;
            attribute.wyID = QStringLiteral("WY0001");
            attribute.model = QString::fromLatin1(row.model);
            device.add(client::UpdateDeviceAttributes{attribute});
            ASSERT_TRUE(support::waitUntil([&] { return device.state().deviceAttribute.has_value(); }));
        }
        closeAll();
        panel = client::showMeasurementSchedulePanel(&window, *services, device);
        settle();
        auto* popup = qobject_cast<client::PopupWrap*>(client::ModalOverlay::holding(panel)->content());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->titleLabel()->text(), "Timed");
        EXPECT_EQ(popup->requestedWidth(), 460);
        EXPECT_EQ(panel->form()->values().measureMode, row.defaultMode);
    }
}

}  // namespace
}  // namespace schedulepaneltest
