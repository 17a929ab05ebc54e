// A picked floor-plan file checked by size and content, posted as a multipart form,
// and the platform's image record made into the project's plan.

#include "projects/cloud_fixture.h"

#include "services/project/floor_plan_image.h"
#include "services/project/floor_plan_upload.h"

#include "support/temp_roots.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

using client::FloorPlanFileProblem;

// Encodes a plain square of the given side length, so the checks meet real picture content and not
// only a matching file name.
QByteArray picture(const char* format, int size = 8)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class FloorPlanUpload : public projects_test::CloudFixture {
protected:
    // The file is closed when out goes out of scope, so the content is on disk by the time the
    // caller uses the path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    // Removed with its files when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(FloorPlanUpload, FilesAreCheckedBySizeAndContent)
{
    QByteArray exact = picture("PNG");
    // Padding a real PNG with zero bytes up to the limit shows that the limit itself is still
    // accepted; the next row adds one byte and is too large. Trailing bytes do not stop the
    // content from being recognised as a picture.
    exact.append(QByteArray(client::kFloorPlanUploadLimit - exact.size(), '\0'));
    struct Case {
        const char* name;
        QByteArray bytes;
        FloorPlanFileProblem problem;
    };
    const Case cases[] = {
        {"exact.png", exact, FloorPlanFileProblem::none},
        {"over.png", exact + "x", FloorPlanFileProblem::tooLarge},
        {"really-a-png.jpg", picture("PNG"), FloorPlanFileProblem::none},
        {"photo.jpeg", picture("JPEG"), FloorPlanFileProblem::none},
        {"notes.png", "just some text", FloorPlanFileProblem::notAPicture},
        {"plan.bmp", picture("BMP"), FloorPlanFileProblem::notAPicture},
    };
    // An accepted file keeps its bytes and its name even when the two disagree, as with
    // really-a-png.jpg. A BMP is a picture too, but is refused like plain text.
    for (const Case& c : cases) {
        const auto check = client::checkFloorPlanFile(file(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(check.problem, c.problem) << c.name;
        if (c.problem == FloorPlanFileProblem::none) {
            EXPECT_EQ(check.file.bytes, c.bytes) << c.name;
            EXPECT_EQ(check.file.fileName, QString::fromLatin1(c.name));
        }
    }
    EXPECT_EQ(client::checkFloorPlanFile(QDir(folder.path()).filePath(QStringLiteral("gone.png"))).problem,
              FloorPlanFileProblem::unreadable);
}

TEST_F(FloorPlanUpload, AnUploadPostsTheFilePartAndMakesThePlan)
{
    // A side of 12 pixels, so the plan's width and height below can be traced to this picture.
    const QByteArray bytes = picture("PNG", 12);
    const client::FloorPlan plan = support::await(client::uploadFloorPlan(
        *client, {QStringLiteral("pl\"an.png"), bytes}, QStringLiteral(" North ")));
    EXPECT_TRUE(plan.id->startsWith(QStringLiteral("floor-plan-")));
    // The project name goes in front untrimmed, so its spaces on both sides survive.
    EXPECT_EQ(plan.name, QStringLiteral(" North 平面图"));
    EXPECT_EQ(plan.floorLevel, QStringLiteral("平面图"));
    EXPECT_EQ(plan.imageWidth, 12);
    EXPECT_EQ(plan.imageHeight, 12);
    EXPECT_EQ(plan.scale, 100);
    EXPECT_EQ(plan.unit, QStringLiteral("米"));
    EXPECT_EQ(plan.displayOrder, 1);
    ASSERT_TRUE(plan.publicLink);
    EXPECT_EQ(cloud.image(*plan.publicLink), bytes);
    EXPECT_TRUE(client::floorPlanImageUrl(cloud.baseUrl(), plan.publicLink));

    const auto sent = cloud.http().requestsTo(QStringLiteral("/api/image"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().header("Content-Type").startsWith("multipart/form-data; boundary="));
    // A quote would end the quoted filename value early, so pl"an.png is sent as pl_an.png.
    EXPECT_TRUE(sent.first().body.contains("name=\"file\"; filename=\"pl_an.png\""));

    const auto unnamed = support::await(client::uploadFloorPlan(*client, {QStringLiteral("a.png"), bytes}, QString()));
    EXPECT_EQ(unnamed.name, QStringLiteral("平面图"));
}

TEST_F(FloorPlanUpload, ARecordWithoutItsKeysOrOfOtherKindsFails)
{
    // In turn: no createdTime, no id, createdTime as text, and a width that is not a whole number.
    for (const char* reply : {R"({"id":{"id":"r"}})", R"({"createdTime":1})", R"({"createdTime":"1","id":{"id":"r"}})",
                              R"({"createdTime":1,"id":{"id":"r"},"descriptor":{"width":1.5}})"}) {
        EXPECT_THROW((void)client::floorPlanFromImageRecord(client::Json::parse(reply), QString()), client::JsonError)
            << reply;
    }
    // A refused upload must reach the caller as the platform's own error, not as a plan.
    cloud.failNext("POST", QStringLiteral("/api/image"), support::FakeCloud::errorReply(413, 2, QStringLiteral("big")));
    EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(
        client::uploadFloorPlan(*client, {QStringLiteral("a.png"), picture("PNG")}, QString())));
}

}  // namespace
