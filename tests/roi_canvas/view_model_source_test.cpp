/*
 * Puts the adapter between the canvas and the real view-model under test: a pushed message has to
 * come out as a picture with its camera and origin, and a camera picked through the adapter has to
 * reach both its own signal and the device holder.
 */
#include "roi_image/roi_image_fixture.h"
#include "ui/components/roi_selector/roi_view_model_source.h"

namespace {

using support::waitUntil;

class ViewModelSource : public RoiImageTest {};

// The canvas's picture source over the real view-model: its pictures as shared canvas
// pictures with their camera, camera changes relayed both ways.
TEST_F(ViewModelSource, PicturesAndCameraChangesPassThrough)
{
    make(client::RoiFamily::base);
    // The source takes the view-model over, so vm must not be used from here on.
    client::RoiViewModelSource source(std::move(vm));
    QList<client::CanvasPictureRef> pictures;
    QList<qint64> cameras;
    QObject::connect(&source, &client::RoiPictureSource::pictureArrived,
                     [&](const client::CanvasPictureRef& p) { pictures.append(p); });
    QObject::connect(&source, &client::RoiPictureSource::cameraChanged, [&](qint64 c) { cameras.append(c); });
    EXPECT_EQ(source.currentCameraId(), 0);

    push(jpeg(Qt::red), 1);
    ASSERT_TRUE(waitUntil([&] { return !pictures.isEmpty(); }));
    EXPECT_EQ(pictures[0]->cameraId(), 1);
    EXPECT_EQ(pictures[0]->size(), QSize(64, 48));
    EXPECT_EQ(pictures[0]->source(), QStringLiteral("websocket"));

    source.updateSelectedCameraId(1);
    // The signal has fired by the time the call returns, whereas the holder is waited for.
    EXPECT_EQ(cameras, QList<qint64>{1});
    EXPECT_EQ(source.currentCameraId(), 1);
    ASSERT_TRUE(waitUntil([&] { return device.state().selectedCameraId == 1; }));

    source.dispose();
    push(jpeg(Qt::blue), 0);
    support::spinFor(50);
    EXPECT_EQ(pictures.size(), 1);
}

}  // namespace
