#pragma once

// The history-picture panel in a shown window over real holders: the instrument and
// target holders of "WY0001" on temporary roots, a live stream the test pushes
// picture messages into, the RPC client over a FakeInstrument, the shared picture
// writer and a fake clock. Shots are small generated JPEGs written straight into
// the camera folders.

#include "repository/target_store_fixture.h"
#include "roi_image/roi_image_fixture.h"
#include "state/target_bloc.h"
#include "ui/device_home/pictures/history_image.h"
#include "ui/device_home/pictures/history_picture_area.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QWidget>

class HistoryTest : public RoiImageTest {
protected:
    HistoryTest()
    {
        window.resize(800, 600);
        window.show();
    }

    void TearDown() override
    {
        delete panel.data();
        RoiImageTest::TearDown();
        (void)support::await(store.database(QString::fromLatin1(kDevice)).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    // One shot of `camera` at `ms`, in one colour, as the writer names it.
    void writeShot(qint64 camera, qint64 ms, QColor colour)
    {
        QDir().mkpath(cameraFolder(camera));
        QFile file(pathFor(camera, ms));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg(colour));
    }

    client::HistoryImage& open(const QString& assetRoot = QStringLiteral(":"))
    {
        client::HistoryImageModel::Links links{stream, device, targets, api, writer, clock, assetRoot};
        panel = new client::HistoryImage(links, &window);
        panel->resize(800, 400);
        panel->show();
        return *panel;
    }
    [[nodiscard]] client::HistoryImageModel& model() const { return panel->model(); }

    // Until a picture of `camera` taken at `ms` is shown.
    [[nodiscard]] bool shows(qint64 ms, qint64 camera = 0) const
    {
        return support::waitUntil([&] {
            const auto& picture = model().picture();
            return picture && picture->cameraId() == camera && picture->source() == QStringLiteral("history") &&
                   picture->timestamp().toMSecsSinceEpoch() == ms && model().selectedMs() == ms;
        });
    }
    // The colour at the centre of the shown picture, JPEG noise aside.
    [[nodiscard]] QColor shownColour() const
    {
        const QImage& image = model().picture()->image();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    [[nodiscard]] static bool near(QColor a, QColor b)
    {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    }

    void selectCamera(qint64 camera)
    {
        device.add(client::SelectedCameraId{camera});
        ASSERT_TRUE(support::waitUntil([&] { return device.state().selectedCameraId == camera; }));
    }

    // Targets in the holder, as the instrument serves them.
    void placeTargets(const QList<client::Target>& list)
    {
        client::Json json = client::Json::array();
        for (const auto& t : list)
            json.push_back(t.convertToJson());
        instrument.targets = json;
        targets.add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil([&] { return targets.state().targets.size() == list.size(); }));
    }

    QWidget window;
    ScriptedPanTilt panTilt;
    client::TargetRepository store{device, api, panTilt, paths, clock};
    client::TargetBloc targets{store, api, clock};
    QPointer<client::HistoryImage> panel;
};
