// Fetching a work-order attachment from the host the platform names.

#include "base/network_settings.h"
#include "cloud/error/thingsboard_error.h"
#include "cloud/service/workorder_attachment_download.h"

#include "support/fake_http_server.h"

#include "ziv_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using cloud_services_test::ZivFixture;
using client::Json;
using support::FakeResponse;

// Adds a second server that holds the file itself, apart from the fake platform that hands out its
// address, so the requests to each can be examined separately.
class AttachmentFetch : public ZivFixture {
public:
    // Has to run before fetch(), which learns the address and the name from this reply.
    void platformNames(const QString& url, const char* fileName)
    {
        Json data = Json::object();
        data["downloadUrl"] = client::str(url);
        data["fileName"] = fileName;
        cloud.serveZiv(QStringLiteral("QevWorkorder__getAttachmentDownloadUrl"), support::FakeCloud::zivOk(data));
    }

    QCoro::Task<cloud::WorkorderAttachmentFile> fetch()
    {
        return zivServices.workorders.downloadAttachment(QStringLiteral("wo-1"), QStringLiteral("ev-1"), transport,
                                                         network, folder.path());
    }

    // Hidden entries are listed too, so a partial file with a leading dot would be noticed.
    [[nodiscard]] QStringList filesLeft() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    client::SharedNetworkSettings network;
    // Public, because the lambdas of the case table reach it through an AttachmentFetch reference,
    // which protected access from the derived test class does not permit.
    support::FakeHttpServer files;
    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(AttachmentFetch, StreamsToItsSafeNameWithoutThePlatformToken)
{
    files.route("GET", QStringLiteral("/wo/a.png"), FakeResponse::text("PNG-BYTES", 200, "image/png"));
    platformNames(files.baseUrl().toString() + QStringLiteral("/wo/a.png"), "../../evil/a b.png");

    const auto file = support::await(fetch());
    // The reported name is the platform's text unchanged, while the path uses its last part, "a
    // b.png", and so stays inside the folder.
    EXPECT_EQ(file.fileName, QStringLiteral("../../evil/a b.png"));
    EXPECT_EQ(file.filePath, QDir(folder.path()).filePath(QStringLiteral("a b.png")));
    QFile saved(file.filePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("PNG-BYTES"));
    // Exactly one entry means that no partial file remains beside the finished one.
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("a b.png")});

    const auto sent = files.requestsTo(QStringLiteral("/wo/a.png"));
    ASSERT_EQ(sent.size(), 1);
    // The file host is a different server from the platform, so neither authorization header may
    // reach it.
    EXPECT_TRUE(sent.first().header("X-Authorization").isEmpty());
    EXPECT_TRUE(sent.first().header("Authorization").isEmpty());
}

TEST_F(AttachmentFetch, RefusedAddressesAndFailuresLeaveNoFile)
{
    struct Case {
        const char* name;
        std::function<QString(AttachmentFetch&)> address;
    };
    const Case cases[] = {
        {"file address", [](AttachmentFetch&) { return QStringLiteral("file:///etc/passwd"); }},
        {"empty address", [](AttachmentFetch&) { return QString(); }},
        {"past the cap",
         [](AttachmentFetch& f) {
             // One byte over the limit is the smallest body that has to be refused.
             f.files.route("GET", QStringLiteral("/big"), FakeResponse::huge(cloud::kAttachmentMaxBytes + 1));
             return f.files.baseUrl().toString() + QStringLiteral("/big");
         }},
        {"error status",
         [](AttachmentFetch& f) {
             f.files.route("GET", QStringLiteral("/gone"), FakeResponse::text("no", 404));
             return f.files.baseUrl().toString() + QStringLiteral("/gone");
         }},
    };
    for (const auto& c : cases) {
        // Computing the address also registers the route on the file server, so it must come
        // before fetch().
        platformNames(c.address(*this), "a.png");
        EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(fetch())) << c.name;
        // The cases share one folder, so checking after each of them ties a leftover file to its
        // cause.
        EXPECT_TRUE(filesLeft().isEmpty()) << c.name;
    }
    EXPECT_TRUE(files.requestsTo(QStringLiteral("/etc/passwd")).isEmpty());
}

}  // namespace
