#include "cloud/service/workorder_attachment_download.h"

#include <gtest/gtest.h>

namespace {

using namespace cloud;

TEST(AttachmentDownload, OnlyHttpAndHttpsAddresses)
{
    struct Case {
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"https://files.example/wo/1/a.png?sig=abc", true},
        {"  http://127.0.0.1:9000/a  ", true},
        {"HTTPS://files.example/a", true},
        {"", false},
        {"   ", false},
        {"/api/files/a.png", false},
        {"files.example/a.png", false},
        {"file:///etc/passwd", false},
        {"file://files.example/share/a", false},
        {"data:text/plain;base64,aGk=", false},
        {"ftp://files.example/a", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"https://files example/a", false},
    };
    for (const auto& c : cases) {
        const auto url = attachmentDownloadUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(url.has_value(), c.allowed) << c.text;
    }
}

// Every redirect target passes the same check as the first address.
TEST(AttachmentDownload, RedirectToAFileAddressIsRefused)
{
    const auto first = attachmentDownloadUrl(QStringLiteral("https://files.example/a"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(isAllowedAttachmentUrl(first->resolved(QUrl(QStringLiteral("file:///home/user/.ssh/id_rsa")))));
    EXPECT_TRUE(isAllowedAttachmentUrl(first->resolved(QUrl(QStringLiteral("/b?x=1")))));
    EXPECT_TRUE(isAllowedAttachmentUrl(first->resolved(QUrl(QStringLiteral("http://mirror.example/a")))));
    EXPECT_FALSE(isAllowedAttachmentUrl(QUrl()));
}

TEST(AttachmentDownload, SafeBaseName)
{
    struct Case {
        const char* serverName;  // nullptr: none
        const char* saved;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "_bashrc"},
        {"..\\..\\Windows\\evil.dll", "evil.dll"},
        {"dir/sub/", "attachment"},
        {"..", "attachment"},
        {"  ", "attachment"},
        {nullptr, "attachment"},
        {"a:b*c?.txt", "a_b_c_.txt"},
        {"照片 1.jpg", "照片 1.jpg"},
        {".hidden", "_hidden"},
        {"line\nbreak.txt", "line_break.txt"},
    };
    for (const auto& c : cases) {
        const auto name = c.serverName ? std::optional<QString>(QString::fromUtf8(c.serverName)) : std::nullopt;
        EXPECT_EQ(attachmentFileName(name), QString::fromUtf8(c.saved)) << (c.serverName ? c.serverName : "(none)");
    }
    EXPECT_EQ(attachmentFileName(std::nullopt, QStringLiteral("ev-3")), QStringLiteral("ev-3"));
}

}  // namespace
