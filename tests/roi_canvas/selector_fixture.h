/*
 * Puts a region canvas into a shown 640 by 480 window, with its instrument client pointed at a
 * fake instrument. A test first calls load to fill the target holder, then open or openFamily, and
 * after that feeds pictures through source and gestures through mouse or drag. Results are read
 * from the painter, from the region lists recorded in changed, from the source's call log and from
 * the instrument's recorded requests. TearDown drains that traffic before the members are
 * destroyed.
 */
#pragma once

// A region canvas in a shown window over the run's services on fakes, with real
// instrument and target holders over a target store that talks to a FakeInstrument
// playing a T8L, and a picture source the test drives.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "roi_canvas/fake_picture_source.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/components/roi_selector/roi_canvas_view.h"
#include "ui/components/roi_selector/roi_family_selectors.h"
#include "ui/components/toast.h"

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace roitest {

inline client::Target target(const QString& id, qint64 camera, const client::DisplayRect& rect)
{
    client::Target t = client::Target::create(QStringLiteral("t") + id, rect, id);
    t.cameraId = camera;
    return t;
}

class SelectorFixture : public testing::Test {
protected:
    SelectorFixture()
    {
        api().rebase(instrument.baseUrl());
        window.resize(640, 480);
        new QVBoxLayout(&window);
        // Without margins the canvas gets the whole window, so positions in the single view match
        // positions in a 640 by 480 picture.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }

    ~SelectorFixture() override
    {
        // Members die in reverse order, so sourceCalls and changed would go before the window
        // deletes its child canvas, while the source and the callback still point at them.
        // Deleting the canvas here keeps both alive until it is gone; with no canvas open the
        // delete does nothing.
        delete selector.data();
        support::processEvents();
    }

    void TearDown() override
    {
        // Starts at -1 so that at least one 100 ms pass runs; the loop ends once a whole pass
        // brings no new request.
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(100);
        }
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        (void)support::await(store.database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The instrument's targets, shown in the holder.
    void load(const QList<client::Target>& targets)
    {
        client::Json list = client::Json::array();
        for (const auto& t : targets)
            list.push_back(t.convertToJson());
        // The answer has to be in place before the request below asks for it. The wait then
        // compares only the count of targets, not their contents.
        instrument.targets = list;
        bloc.add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil([&] { return !bloc.state().isLoading && bloc.state().targets.size() == targets.size(); }));
    }

    // The canvas at 640 × 480 for these cameras, starting on `camera`.
    void open(QList<qint64> cameraIds = {0, 1}, qint64 camera = 0)
    {
        openFamily(client::RoiFamily::base, {}, std::move(cameraIds), camera);
    }
    // The family's canvas at 640 × 480 (cameraIds only for the M9 family).
    void openFamily(client::RoiFamily family, client::CruiseChoice cruise, QList<qint64> cameraIds = {0, 1},
                    qint64 camera = 0, bool echo = false)
    {
        client::MultiCameraROISelector::Config config;
        config.cameraIds = std::move(cameraIds);
        config.onROIsChanged = [this](const client::RegionList& rois) { changed.push_back(rois); };
        auto factory = [this, camera, echo]() -> std::unique_ptr<client::RoiPictureSource> {
            // The canvas owns the source it gets from here; the test keeps a bare pointer, valid
            // only as long as the canvas lives.
            auto made = std::make_unique<FakePictureSource>(camera, &sourceCalls);
            made->echoSelection = echo;
            source = made.get();
            return made;
        };
        client::RoiFamilyConfig variant;
        variant.onROIsChanged = config.onROIsChanged;
        variant.cruise = cruise;
        if (family == client::RoiFamily::m7)
            selector = client::makeM7RoiSelector(variant, bloc, device, *services, factory, &window);
        else if (family == client::RoiFamily::m9)
            selector = client::makeM9RoiSelector(variant, config.cameraIds, bloc, device, *services, factory, &window);
        else
            selector = new client::MultiCameraROISelector(config, bloc, device, *services, factory, &window);
        window.layout()->addWidget(selector);
        // A layout shows a widget added to a visible window through a queued call, so events must
        // run before the canvas counts as visible and has its size.
        support::processEvents();
    }

    [[nodiscard]] client::RoiCanvasView* single() const
    {
        return selector->findChild<client::RoiCanvasView*>(QStringLiteral("roiSingleView"));
    }
    // The single view's painter as shown now.
    [[nodiscard]] const client::ROIPainter& shown() const { return single()->painter(); }

    void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        // The left button is named as the cause for every type; held tells what is still down, so
        // a release passes no button. The event is handled before the call returns.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    // Press, moves and release on the single view, in its coordinates.
    void drag(QPointF from, std::initializer_list<QPointF> moves)
    {
        mouse(single(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (const QPointF& p : moves)
            mouse(single(), QEvent::MouseMove, p, Qt::LeftButton);
        // With no moves the release falls on the press point, which makes a plain click.
        mouse(single(), QEvent::MouseButtonRelease, moves.size() ? *(moves.end() - 1) : from, Qt::NoButton);
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    // References into holders, which must therefore be declared above them.
    client::DeviceDatabase& database = holders.database;
    client::WyDeviceBloc& device = holders.device;
    client::TargetRepository& store = holders.store;
    client::TargetBloc& bloc = holders.bloc;
    QWidget window;
    QPointer<client::MultiCameraROISelector> selector;
    FakePictureSource* source = nullptr;
    QStringList sourceCalls;
    std::vector<client::RegionList> changed;
};

}  // namespace roitest
