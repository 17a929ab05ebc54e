/*
 * Fixes two rules for fetching attachments: which addresses may be requested and under which file
 * name the result is stored. A redirect target is first resolved against the previous address and
 * then checked like it. Candidate names are tried in order, cut to their last path part and
 * cleaned, with a fallback when none is usable.
 */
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
    // Surrounding blanks are trimmed and the scheme may be in either case. A missing scheme, an
    // empty host or a space in the host yields no address, and so does a file or ftp scheme even
    // with a proper host.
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
    // A relative target takes scheme and host from the first address, so this one stays on https.
    EXPECT_TRUE(isAllowedAttachmentUrl(first->resolved(QUrl(QStringLiteral("/b?x=1")))));
    // A change of host and a step from https to http are both accepted.
    EXPECT_TRUE(isAllowedAttachmentUrl(first->resolved(QUrl(QStringLiteral("http://mirror.example/a")))));
    EXPECT_FALSE(isAllowedAttachmentUrl(QUrl()));
}

TEST(AttachmentDownload, SafeBaseName)
{
    struct Case {
        const char* serverName;  // nullptr: none
        const char* saved;
    };
    // Both kinds of slash separate path parts: ../../.bashrc is cut to .bashrc, whose leading dot
    // becomes an underscore. The characters : * ? are replaced one for one. One literal is split
    // after \x01 because the hex escape would otherwise take the b as a further digit.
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
        // A control character anywhere gives the name up rather than guessing at it.
        {"line\nbreak.txt", "attachment"},
        {"a\x01" "b.pdf", "attachment"},
        {"../../x.pdf", "x.pdf"},
        {".", "attachment"},
        {"", "attachment"},
    };
    for (const auto& c : cases) {
        const auto name = c.serverName ? std::optional<QString>(QString::fromUtf8(c.serverName)) : std::nullopt;
        EXPECT_EQ(attachmentFileName({name}), QString::fromUtf8(c.saved)) << (c.serverName ? c.serverName : "(none)");
    }
    // A fallback passed by the caller replaces the default word.
    EXPECT_EQ(attachmentFileName({std::nullopt}, QStringLiteral("ev-3")), QStringLiteral("ev-3"));
}

// The event's name, then the platform's, then the fallback: each unusable one falls
// to the next.
TEST(AttachmentDownload, FirstUsableNameOfSeveral)
{
    struct Case {
        const char* eventName;  // nullptr: none
        const char* platformName;
        const char* saved;
    };
    // In the third row ".." leaves nothing, so the second name is cleaned and used. In the fifth,
    // "dir/" ends in an empty part, so the fallback applies.
    const Case cases[] = {
        {"report.pdf", "server.pdf", "report.pdf"},
        {"", "server.pdf", "server.pdf"},
        {"..", "../../server.pdf", "server.pdf"},
        {"a\x01" "b.pdf", "server.pdf", "server.pdf"},
        {nullptr, "dir/", "ev-9-1767005100000"},
        {"  ", nullptr, "ev-9-1767005100000"},
    };
    const QString fallback = QStringLiteral("ev-9-1767005100000");
    for (const auto& c : cases) {
        const auto of = [](const char* text) {
            return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
        };
        EXPECT_EQ(attachmentFileName({of(c.eventName), of(c.platformName)}, fallback), QString::fromUtf8(c.saved))
            << (c.eventName ? c.eventName : "(none)");
    }
}

}  // namespace
