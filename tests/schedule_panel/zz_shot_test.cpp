/*
 * Saves pictures of the schedule panel before it has settled, while manually paused and while
 * measuring, as PNG files under /tmp; with no expectations, it is for looking at.
 */
#include "schedule_panel_fixture.h"
namespace schedulepaneltest {
TEST_F(SchedulePanelFixture, ZzShot)
{
    instrument.scheduleStatus = status({{"manualPaused", true}, {"timeTrusted", false}, {"nextStartAt", "2024-05-02 06:00:00"}});
    open();
    support::processEvents();
    client::ModalOverlay::holding(panel)->grab().save("/tmp/sp_loading.png");
    settle();
    window.grab().save("/tmp/sp_paused.png");
    closeAll();
    instrument.scheduleStatus = status({{"measuring", true}, {"runningBySchedule", true}});
    openLoaded();
    window.grab().save("/tmp/sp_measuring.png");
}
}
