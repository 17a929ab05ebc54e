// Floor-plan pictures fetched through the one loader: from the platform only, with
// the token only there, decoded by content and kept for the run.

#include "projects/cloud_fixture.h"

#include "services/project/floor_plan_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

using client::FloorPlanImageLoader;

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to tell the format from, so it is named here.
    image.save(&buffer, "PNG");
    return bytes;
}

// The PNG chunk checksum (CRC-32 of the chunk's type and data).
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // The cast stops a byte above 0x7f from being sign-extended and flipping the upper bits of
        // the checksum.
        crc ^= static_cast<quint8>(byte);
        // The mask is all ones when the lowest bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class FloorPlanImages : public projects_test::CloudFixture {
protected:
    // Also records the bytes last reported as received; lastProgress stays -1 if no progress was
    // told.
    std::optional<QImage> load(const QString& link)
    {
        return support::await(loader.load(link, [this](qint64 received, qint64) { lastProgress = received; }));
    }

    FloorPlanImageLoader loader{transport, settings, *client};
    qint64 lastProgress = -1;
};

TEST_F(FloorPlanImages, LoadsAnUploadedPictureWithTheTokenAndKeepsIt)
{
    const QByteArray bytes = png(40, 30);
    const QString link = client::qs(cloud.putImage(QStringLiteral("plan.png"), bytes)["publicLink"].get<std::string>());
    const auto image = load(link);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 30));
    EXPECT_EQ(lastProgress, bytes.size());
    // The fixture cleared the login's requests, so this one is the picture.
    ASSERT_EQ(cloud.http().requests().size(), 1);
    EXPECT_TRUE(cloud.http().requests().first().header("X-Authorization").startsWith("Bearer "));

    EXPECT_TRUE(load(link)) << "from the cache";
    EXPECT_EQ(cloud.http().requests().size(), 1);
    EXPECT_TRUE(loader.cached(link));
}

TEST_F(FloorPlanImages, RefusedLinksSendNothing)
{
    // A second server on another port, ready to answer any GET with a valid picture. A load that
    // fails here was therefore refused because of its link, not for lack of an answer.
    support::FakeHttpServer other;
    other.route("GET", QStringLiteral("/*"), [](const support::RecordedRequest&) {
        return support::FakeResponse::text(png(2, 2), 200, "image/png");
    });
    const QString elsewhere = other.baseUrl().resolved(QUrl(QStringLiteral("/x.png"))).toString();
    // These forms can lead away from the platform: a full address, one that inherits only the
    // scheme, an "@" that would turn a host before it into user info, and a backslash.
    for (const QString& link : {elsewhere, QStringLiteral("//127.0.0.1:%1/x.png").arg(other.port()),
                                QStringLiteral("@evil/x"), QStringLiteral("/a\\b")}) {
        EXPECT_FALSE(load(link)) << link.toStdString();
    }
    EXPECT_TRUE(other.requests().isEmpty()) << "no request, so no token, to another origin";
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

TEST_F(FloorPlanImages, BytesThatAreNoPictureOrTooManyFail)
{
    const QString notAPicture = client::qs(cloud.putImage(QStringLiteral("a.png"), "plain text")["publicLink"].get<std::string>());
    EXPECT_FALSE(load(notAPicture));
    // A failed decode must not be kept, or later loads would be answered from it.
    EXPECT_FALSE(loader.cached(notAPicture));

    cloud.serve("GET", QStringLiteral("/api/images/public/huge"), [](const support::RecordedRequest&) {
        // One byte above the cap, the smallest size that has to fail.
        return support::FakeResponse::huge(client::kFloorPlanImageCap + 1);
    });
    EXPECT_FALSE(load(QStringLiteral("/api/images/public/huge")));
}

TEST_F(FloorPlanImages, DecodingGoesByContentUnderTheAllocationLimit)
{
    QString error;
    EXPECT_EQ(FloorPlanImageLoader::decode(png(3, 2)).size(), QSize(3, 2));
    EXPECT_TRUE(FloorPlanImageLoader::decode("GIF89a nonsense", &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // A PNG header announcing 30000 x 30000 pixels: past the limit, refused before allocating.
    QByteArray big = png(1, 1);
    // 30000 as four big-endian bytes, the way PNG stores its sides.
    const QByteArray side = QByteArray::fromHex("00007530");
    // The width starts at byte 16, after the 8-byte signature and the chunk's length and type; the
    // height follows at 20.
    big.replace(16, 4, side);
    big.replace(20, 4, side);
    // The checksum covers the type and the 13 data bytes, 17 from byte 12 on, and is stored right
    // after them at byte 29. It must be renewed, or the header would be rejected as damaged and
    // not for its size.
    const quint32 crc = crc32(big.mid(12, 17));
    const char crcBytes[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    big.replace(29, 4, QByteArray(crcBytes, 4));
    QBuffer header(&big);
    header.open(QIODevice::ReadOnly);
    // Shows that the reader accepts the changed header, so the failure below is due to the
    // announced size: at four bytes a pixel it would need about 3.6 GB.
    ASSERT_EQ(QImageReader(&header).size(), QSize(30000, 30000)) << "a well-formed header";
    EXPECT_TRUE(FloorPlanImageLoader::decode(big).isNull());
}

}  // namespace
