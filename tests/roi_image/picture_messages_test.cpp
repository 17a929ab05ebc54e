// Picture messages: decoded and handed out for every camera, stored as
// "<camera>_image_<ms>.jpg" and only then announced to the holder, a history of the
// ten newest paths; bad messages logged, with the placeholder only while nothing
// was shown.

#include "instrument/live/device_websocket.h"
#include "model/device.h"
#include "roi_image/roi_image_fixture.h"
#include "support/jpeg.h"

#include <QFileInfo>

namespace {

using client::RoiFamily;
using support::waitUntil;

// Beginnings of log lines, in the order saved, saving failed, bad picture data. The tests search
// the captured log for them, so they must match the logged text to the letter.
constexpr const char* kSaved = "图像已保存到: ";
constexpr const char* kSaveFailed = "保存图像到本地失败: ";
constexpr const char* kBadMessage = "处理图片数据时出错: ";

struct FamilyCase {
    const char* name;
    RoiFamily family;
    std::optional<qint64> shownCamera;  // of a picture of camera 1
};

class GoodPicture : public RoiImageTest, public testing::WithParamInterface<FamilyCase> {};

TEST_P(GoodPicture, IsHandedOutStoredThenAnnounced)
{
    make(GetParam().family);
    const QByteArray bytes = jpeg(Qt::red);
    // Read before the push, as the file name is expected to carry this time.
    const qint64 ms = clock.nowMs();
    push(bytes, 1);

    // Decoded off the UI thread, handed out on it.
    ASSERT_TRUE(waitUntil([&] { return !images.isEmpty(); }));
    ASSERT_EQ(images.size(), 1);
    const client::ImageData& image = images.first();
    EXPECT_EQ(image.image.size(), QSize(64, 48));
    // The camera given to listeners and the one used for storing are separate: M7 hands out none,
    // yet its picture still goes into camera 1's folder below.
    EXPECT_EQ(image.cameraId, GetParam().shownCamera);
    EXPECT_EQ(image.source, QStringLiteral("websocket"));
    EXPECT_EQ(image.timestamp, clock.now());
    EXPECT_TRUE(vm->hasImage());

    const QString path = pathFor(1, ms);
    EXPECT_EQ(path, temp.roots.documents + QStringLiteral("/cameraImage/WY0001/1/1_image_%1.jpg").arg(ms));
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(1) == path; }));
    // Read without a further wait, since the announcement must not come before the file is
    // complete; the bytes are the pushed ones, not a fresh encoding.
    EXPECT_EQ(contentOf(path), bytes);
    EXPECT_EQ(vm->history().at(1), QStringList{path});
    EXPECT_TRUE(logs.contains(QString::fromUtf8(kSaved) + path));
    // Only the picture itself lies in the folder: the temporary file was renamed.
    EXPECT_EQ(QDir(cameraFolder(1)).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Table, GoodPicture,
                         testing::Values(FamilyCase{"base", RoiFamily::base, 1}, FamilyCase{"m9", RoiFamily::m9, 1},
                                         FamilyCase{"m7", RoiFamily::m7, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoiImageTest, PicturesFromTheInstrumentsOwnStream)
{
    client::Device row;
    row.deviceId = QString::fromLatin1(kDevice);
    row.ipAddress = QStringLiteral("127.0.0.1");
    row.port = instrument.port();
    client::DeviceWebsocket socket(row, transport, sharedNetwork, clock);
    support::await(socket.connect());
    // A picture pushed before the instrument sees the connection would reach nobody.
    ASSERT_TRUE(waitUntil([&] { return instrument.ws().clientCount() == 1; }));
    make(RoiFamily::base, &socket.messageStream());

    // A full-size picture, as the instrument answers a request.
    const QByteArray bytes = jpeg(Qt::darkCyan, {640, 480});
    const QString path = pathFor(1, clock.nowMs());
    instrument.ws().pushImage(1, QString::fromLatin1(bytes.toBase64()), clock.nowMs());
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(1) == path; }));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().image.size(), QSize(640, 480));
    EXPECT_EQ(images.first().cameraId, 1);
    EXPECT_EQ(contentOf(path), bytes);
    // The view-model listens to the socket's stream, so it goes first.
    vm.reset();
    support::await(socket.dispose());
}

struct BadCase {
    const char* name;
    QString text;
};

QString unpadded(const QByteArray& bytes)
{
    // Dropping the equals signs only breaks the text if there were some. A length that is a
    // multiple of four had none, so one character is cut: 3 bytes give 4 characters and leave 3,
    // while 4 bytes give 6, which is no multiple of four already.
    QString text = QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
    return text.size() % 4 ? text : text.left(text.size() - 1);
}

const QByteArray kJpeg = support::jpeg(Qt::blue, {32, 32});

class BadMessages : public RoiImageTest, public testing::WithParamInterface<BadCase> {};

TEST_P(BadMessages, AreLoggedAndStartThePlaceholderWhileNothingWasShown)
{
    make(RoiFamily::base);
    pushText(GetParam().text, 0);
    ASSERT_TRUE(waitUntil([&] { return !images.isEmpty(); }));
    EXPECT_TRUE(images.first().isPlaceholder());
    EXPECT_EQ(images.first().cameraId, 0);
    EXPECT_TRUE(logs.contains(QString::fromUtf8(kBadMessage)));
    // Gives a second placeholder time to appear before the count is checked.
    support::spinFor(20);
    EXPECT_EQ(images.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(cameraFolder(0)));
    EXPECT_EQ(reportedPicture(0), QString::fromLatin1(client::WyDeviceState::kSamplePicture));
}

TEST_P(BadMessages, AfterAPictureOnlyLog)
{
    make(RoiFamily::base);
    push(jpeg(Qt::green), 0);
    // The good picture must be through before the bad text follows; only then is the placeholder
    // ruled out.
    ASSERT_TRUE(waitUntil([&] { return historyOf(0) == 1; }));
    pushText(GetParam().text, 0);
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QString::fromUtf8(kBadMessage)); }));
    support::spinFor(20);
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(historyOf(0), 1);
}

// Each text breaks at a different point: no text, characters outside base64, the alphabet with -
// and _ used for URLs, missing padding, a line break after the eighth character, valid base64
// around plain words, and a real JPEG cut after 12 bytes, which starts correctly but has no
// picture to decode. One outcome is expected for all of them.
INSTANTIATE_TEST_SUITE_P(
    Table, BadMessages,
    testing::Values(BadCase{"empty", QString()}, BadCase{"notBase64", QStringLiteral("@@@@####")},
                    BadCase{"urlAlphabet", QStringLiteral("ab-_")}, BadCase{"unpadded", unpadded(kJpeg)},
                    BadCase{"lineBreaks", QString::fromLatin1(kJpeg.toBase64()).insert(8, QLatin1Char('\n'))},
                    BadCase{"notAPicture", QString::fromLatin1(QByteArray("plain words, no picture").toBase64())},
                    BadCase{"onlyTheJpegHeader", QString::fromLatin1(kJpeg.left(12).toBase64())}),
    [](const auto& info) { return std::string(info.param.name); });

// Every listener of a stream gets the one decoding of a push; a text that cannot be
// a picture is refused at once, from its header, before anything goes to the worker.
TEST_F(RoiImageTest, OnePushIsDecodedOnceForEveryListener)
{
    make(RoiFamily::base);
    // A second view-model on the same stream, of another family, with its own list of what it
    // hands out.
    client::RoiImageViewModel other(client::RoiFamily::m7, {stream, device, api, writer, clock});
    QList<client::ImageData> otherImages;
    QObject::connect(&other, &client::RoiImageViewModel::imageAdded,
                     [&](const client::ImageData& image) { otherImages.append(image); });
    const auto failures = [this] { return logs.texts().filter(QString::fromUtf8(kBadMessage)).size(); };

    push(jpeg(Qt::red), 0);
    push(jpeg(Qt::green), 1);
    ASSERT_TRUE(waitUntil([&] { return images.size() == 2 && otherImages.size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(images[i].isPlaceholder());
        // Copies of a QImage share their cache key until one is changed, while two decodings of
        // the same bytes would get different keys.
        EXPECT_EQ(images[i].image.cacheKey(), otherImages[i].image.cacheKey()) << "the same decoding, " << i;
    }
    EXPECT_EQ(images[0].cameraId, 0) << "in the order pushed";
    EXPECT_EQ(images[1].cameraId, 1);
    ASSERT_TRUE(waitUntil([&] { return historyOf(0) == 1 && historyOf(1) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return other.history().size() == 2; }));

    pushText(QStringLiteral("aGVsbG8="), 0);
    // No wait stands between push and count, so both refusals must be logged inside the push
    // itself.
    EXPECT_EQ(failures(), 2) << "one line per listener, at once";
}

TEST_F(RoiImageTest, HistoryKeepsTheTenNewestAndEveryFile)
{
    make(RoiFamily::base);
    QStringList written;
    for (int i = 0; i < 11; ++i) {
        // Newest first, like the history it is compared with.
        written.prepend(pathFor(0, clock.nowMs()));
        push(jpeg(QColor(i * 20, 0, 0)), 0);
        // Named when handed out, so each at its own time.
        ASSERT_TRUE(waitUntil([&] { return images.size() == i + 1; }));
        // Without the step the pictures would share one name and overwrite each other.
        clock.advance(1);
    }
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(0) == written.first(); }));
    ASSERT_TRUE(waitUntil([&] { return historyOf(0) == 10; }));
    // Eleven went in, so the oldest, at index 10, falls out of the list while its file stays on
    // disk.
    EXPECT_EQ(vm->history().at(0), written.mid(0, 10));
    for (const QString& path : written)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(RoiImageTest, TwoPicturesInOneMillisecondShareTheNameAndTheSecondWins)
{
    make(RoiFamily::base);
    const QByteArray second = jpeg(Qt::yellow);
    push(jpeg(Qt::cyan), 0);
    // The clock stands still between the pushes, so both get the same path. The history counts
    // pictures, not files, and lists that path twice.
    push(second, 0);
    const QString path = pathFor(0, clock.nowMs());
    ASSERT_TRUE(waitUntil([&] { return historyOf(0) == 2; }));
    EXPECT_EQ(vm->history().at(0), (QStringList{path, path}));
    EXPECT_EQ(contentOf(path), second);
    EXPECT_EQ(images.size(), 2);
}

TEST_F(RoiImageTest, APictureOfAnotherCameraIsTreatedLikeAnyOther)
{
    make(RoiFamily::base);
    ASSERT_EQ(vm->currentCameraId(), 0);
    push(jpeg(Qt::magenta), 1);
    const QString path = pathFor(1, clock.nowMs());
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(1) == path; }));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().cameraId, 1);
    // Showing camera 1's picture does not switch the view-model to camera 1.
    EXPECT_EQ(vm->currentCameraId(), 0);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(RoiImageTest, AFailedWriteAnnouncesNothing)
{
    // A plain file where the camera's folder belongs.
    ASSERT_TRUE(QDir().mkpath(paths.getImagePath(kDevice)));
    QFile blocker(cameraFolder(0));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    make(RoiFamily::base);
    push(jpeg(Qt::red), 0);
    ASSERT_TRUE(waitUntil([&] { return logs.contains(QString::fromUtf8(kSaveFailed)); }));
    support::spinFor(20);
    EXPECT_EQ(images.size(), 1);  // still shown
    // Handing out does not wait for the write, so the picture is shown, but the holder and the
    // history learn only of stored files.
    EXPECT_EQ(reportedPicture(0), QString::fromLatin1(client::WyDeviceState::kSamplePicture));
    EXPECT_EQ(historyOf(0), 0);
    EXPECT_FALSE(logs.contains(QString::fromUtf8(kSaved)));
}

struct EndCase {
    const char* name;
    bool destroy;
};

// Covers the two ways a view-model can end, by dispose or by destruction, while its picture is
// still being stored; the write and the announcement must not depend on it.
class WriteUnderWayAtTheEnd : public RoiImageTest, public testing::WithParamInterface<EndCase> {};

TEST_P(WriteUnderWayAtTheEnd, StillStoresAndAnnounces)
{
    auto& model = make(RoiFamily::base);
    const QByteArray bytes = jpeg(Qt::darkGreen);
    push(bytes, 0);
    const QString path = pathFor(0, clock.nowMs());
    // The end follows right after the picture is handed out, without waiting for its file.
    ASSERT_TRUE(waitUntil([&] { return !images.isEmpty(); }));
    if (GetParam().destroy)
        vm.reset();
    else
        model.dispose();
    ASSERT_TRUE(waitUntil([&] { return reportedPicture(0) == path; }));
    EXPECT_EQ(contentOf(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteUnderWayAtTheEnd,
                         testing::Values(EndCase{"disposed", false}, EndCase{"destroyed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoiImageTest, NothingIsHandedOutAfterDisposal)
{
    auto& model = make(RoiFamily::base);
    model.dispose();
    push(jpeg(Qt::red), 0);
    // The call must still complete, although it hands out nothing.
    support::await(model.loadBackupImage());
    support::spinFor(20);
    EXPECT_TRUE(images.isEmpty());
    // A push after disposal is not stored either, unlike one handed out before it.
    EXPECT_FALSE(QFileInfo::exists(cameraFolder(0)));
}

struct PlaceholderCase {
    const char* name;
    RoiFamily family;
    std::optional<qint64> camera;  // with the holder on camera 1
};

class PlaceholderCamera : public RoiImageTest, public testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderCamera, PerFamily)
{
    // Set before the view-model is made and away from 0, so that the families differ: base takes
    // the holder's camera 1, M9 keeps 0 and M7 names none.
    device.add(client::SelectedCameraId{1});
    auto& model = make(GetParam().family);
    support::await(model.loadBackupImage());
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.first().isPlaceholder());
    EXPECT_EQ(images.first().cameraId, GetParam().camera);
    EXPECT_EQ(images.first().image.size(), QSize(640, 480));
    EXPECT_EQ(images.first().timestamp, clock.now());
}

INSTANTIATE_TEST_SUITE_P(Table, PlaceholderCamera,
                         testing::Values(PlaceholderCase{"base", RoiFamily::base, 1},
                                         PlaceholderCase{"m9", RoiFamily::m9, 0},
                                         PlaceholderCase{"m7", RoiFamily::m7, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
