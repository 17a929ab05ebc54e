// Picking one attachment: the checks, the read and the picker's road.

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/recording_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_views.h"
#include "view_models/workorder/workorder_attachment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace client;

// One row of the check table. The name becomes the suffix of the generated test, so it has to be
// unique and may hold only letters, digits and underscores.
struct CheckRow {
    const char* name;
    const char* fileName;
    qint64 size;
    bool hasPath;
    AttachmentCheck expected;
};

class AttachmentCheckTable : public testing::TestWithParam<CheckRow> {};

TEST_P(AttachmentCheckTable, TypeThenSizeThenPath)
{
    const CheckRow& row = GetParam();
    // The row varies whether there is a path at all; the test creates no file at the one given.
    const PickedFile file{QString::fromUtf8(row.fileName), row.hasPath ? QStringLiteral("/tmp/x") : QString(), row.size};
    EXPECT_EQ(checkWorkorderAttachment(file), row.expected);
}

// The limit is 200 * 1024 * 1024 = 209'715'200 bytes and is itself accepted; one byte more is
// refused. big.zip breaks both the type and the size rule and must be reported as unsupportedType,
// which pins the order of those two checks. ".csv" has its only dot in front, so it counts as a
// name without an extension.
INSTANTIATE_TEST_SUITE_P(
    Workorder, AttachmentCheckTable,
    testing::Values(CheckRow{"upper_case_extension", "PHOTO.JPG", 10, true, AttachmentCheck::accepted},
                    CheckRow{"last_dot_counts", "report.final.PDF", 10, true, AttachmentCheck::accepted},
                    CheckRow{"no_extension", "README", 10, true, AttachmentCheck::unsupportedType},
                    CheckRow{"leading_dot_only", ".csv", 10, true, AttachmentCheck::unsupportedType},
                    CheckRow{"zip", "logs.zip", 10, true, AttachmentCheck::unsupportedType},
                    CheckRow{"exactly_the_limit", "clip.mp4", 209'715'200, true, AttachmentCheck::accepted},
                    CheckRow{"one_byte_over", "clip.mp4", 209'715'201, true, AttachmentCheck::tooLarge},
                    CheckRow{"refused_type_and_too_large", "big.zip", 209'715'201, true,
                             AttachmentCheck::unsupportedType},
                    CheckRow{"no_path", "a.txt", 10, false, AttachmentCheck::noPath}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkorderAttachment, AllTwentyThreeExtensions)
{
    // Pins the length of the list: an extension dropped by mistake would not fail the loop below,
    // which only walks what is there.
    EXPECT_EQ(workorderAttachmentExtensions().size(), 23);
    // Upper-casing makes the match ignore case for the whole list; the size of 1 and the path keep
    // the other two checks out of the result.
    for (const QString& extension : workorderAttachmentExtensions())
        EXPECT_EQ(checkWorkorderAttachment({QStringLiteral("f.") + extension.toUpper(), QStringLiteral("/p"), 1}),
                  AttachmentCheck::accepted);
}

class AttachmentFiles : public testing::Test {
protected:
    // Returns the full path of a file in the temporary directory. WriteOnly truncates, so a loop
    // may reuse one name, and the QFile closes on return, which flushes the bytes before the
    // caller reads them.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a QString.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

// Encoded in pieces, the text is that of the whole file: sizes around the piece's
// multiple of three and the padding cases.
TEST_F(AttachmentFiles, EncodesAsOneStandardBase64Text)
{
    // 3 MiB divides by three, so a full piece encodes without padding and the next text can follow
    // it directly. piece - 1 and 2 * piece + 2 leave two bytes over and end in one "="; piece + 1
    // leaves one byte and ends in two.
    const qint64 piece = 3 * 1024 * 1024;
    for (const qint64 size : {qint64(0), qint64(1), qint64(2), qint64(3), piece - 1, piece, piece + 1, 2 * piece + 2}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // Neighbouring bytes differ, so a byte lost or shifted where two pieces meet changes the
        // text.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + 7) & 0xff);
        // Ten pieces lie well above the largest size, 2 * piece + 2, so tooLarge has to stay false
        // throughout.
        const EncodedFile encoded = encodeFileBase64(write("f.bin", bytes), 10 * piece);
        EXPECT_TRUE(encoded.error.isEmpty());
        EXPECT_FALSE(encoded.tooLarge);
        EXPECT_EQ(encoded.bytesRead, size);
        EXPECT_EQ(encoded.base64, bytes.toBase64()) << size;
    }
}

TEST_F(AttachmentFiles, ReadsWhatIsThereAndRefusesWhatGrewOrCannotBeRead)
{
    const QString path = write("notes.txt", QByteArray("hello"));
    const WorkorderAttachmentDraft draft =
        support::await(readWorkorderAttachment({QStringLiteral("notes.txt"), path, 209'715'200}));
    EXPECT_EQ(draft.fileName, QStringLiteral("notes.txt"));
    EXPECT_EQ(draft.size, 5);  // the bytes read, not the size reported
    EXPECT_EQ(draft.contentBase64, QByteArray("aGVsbG8="));
    EXPECT_EQ(draft.toRequest().contentBase64, QByteArray("aGVsbG8="));

    // The reported size of 2 is within the limit of 4 but the file holds five bytes, so the
    // refusal has to come from reading, not from the report.
    EXPECT_TRUE(support::failureOf<AttachmentTooLarge>(readWorkorderAttachment({QStringLiteral("notes.txt"), path, 2}, 4)));
    EXPECT_TRUE(support::failureOf<std::runtime_error>(
        readWorkorderAttachment({QStringLiteral("gone.txt"), dir.filePath(QStringLiteral("gone.txt")), 1})));
}

// The picker's road over the picker double: what it reports decides, nothing large
// is read.
class AttachmentPicker : public AttachmentFiles {
protected:
    // Attaches the double to the window that pick() hands to the picker; a test sets the answer on
    // dialogs before it calls pick().
    AttachmentPicker()
    {
        installDialogs(&window, &dialogs);
        window.resize(400, 300);
        window.show();
    }

    std::optional<WorkorderAttachmentDraft> pick() { return support::await(pickWorkorderAttachment(&window, clock)); }
    // Empty when no toast is shown, so comparing with QString() is how the tests assert silence.
    [[nodiscard]] QString toast() const
    {
        const Toast* shown = shownToast(&window);
        return shown ? shown->text() : QString();
    }

    support::FakeClock clock;
    support::RecordingDialogs dialogs;
    // Declared last and so destroyed first, while the dialogs installed on it and the clock still
    // exist.
    QWidget window;
};

TEST_F(AttachmentPicker, CancelAndNoPathAreSilent)
{
    // No answer has been set yet, which the double reports as a cancelled dialog.
    EXPECT_EQ(pick(), std::nullopt);
    EXPECT_EQ(toast(), QString());
    // Type and size would both pass here; the empty path is the one thing that stops it.
    dialogs.pickedAnswer = PickedFile{QStringLiteral("a.pdf"), QString(), 10};
    EXPECT_EQ(pick(), std::nullopt);
    EXPECT_EQ(toast(), QString());
    // Two records show that the second pick asked again. ASSERT guards the index below.
    ASSERT_EQ(dialogs.files.size(), 2);
    EXPECT_FALSE(dialogs.files[0].save);
}

TEST_F(AttachmentPicker, RefusalsWarn)
{
    // One byte on disk: the two refusals rest on the name and size that the dialog reports.
    const QString path = write("a.bin", QByteArray("x"));
    // Too large and of a refused type at once: the toast names the type. The second pick below
    // keeps the size and changes the type to an accepted one, which brings up the size message.
    dialogs.pickedAnswer = PickedFile{QStringLiteral("big.zip"), path, 209'715'201};
    EXPECT_EQ(pick(), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("This attachment type is not supported"));
    EXPECT_EQ(shownToast(&window)->kind(), ToastKind::warning);
    dialogs.pickedAnswer = PickedFile{QStringLiteral("big.mp4"), path, 209'715'201};
    EXPECT_EQ(pick(), std::nullopt);
    EXPECT_EQ(toast(), QStringLiteral("Attachment cannot exceed 200MB"));
}

TEST_F(AttachmentPicker, AcceptsTheLimitAndCountsTheBytesRead)
{
    // The name on disk differs from the reported CLIP.MP4 so that the draft shows which of the two
    // it takes, while its size comes from the three bytes read.
    const QString path = write("clip.bin", QByteArray("abc"));
    dialogs.pickedAnswer = PickedFile{QStringLiteral("CLIP.MP4"), path, 209'715'200};
    const auto draft = pick();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->fileName, QStringLiteral("CLIP.MP4"));
    EXPECT_EQ(draft->size, 3);
    EXPECT_EQ(draft->contentBase64, QByteArray("YWJj"));
    EXPECT_EQ(toast(), QString());
}

// Without a reported size the kit's picker asks the file system.
TEST_F(AttachmentPicker, KitPickerReportsTheFileSystemsSize)
{
    // fileAnswer is just a path, unlike pickedAnswer, so name and size must be derived from it:
    // "a,b\n" is four bytes.
    dialogs.fileAnswer = write("sheet.CSV", QByteArray("a,b\n"));
    const auto draft = pick();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->fileName, QStringLiteral("sheet.CSV"));
    EXPECT_EQ(draft->size, 4);
}

}  // namespace
