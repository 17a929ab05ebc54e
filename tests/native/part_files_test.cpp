/*
 * Checks what an export and a library start do with part files that already lie in the documents
 * folder. A stale one is simply written there; a live one is held under a file lock by a forked
 * child process, which plays the other export. One test sends an export at each kind and compares
 * posts and files, the other restarts the bridge and looks at which files are left.
 */
#include "native_fixture.h"

#include "support/await.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace native_test {
namespace {

using bindings::ExportCommand;
using bindings::ExportCommandStart;

// A file that is missing or can't be opened reads as empty.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Without the Hidden flag the dot files, and so the part files, would be left out. Subfolders are
// not listed.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Another process writing a part file: it holds the file locked, as an export does,
// until dropped.
class LockHolder {
public:
    // Returns once the child has answered, so the lock is held, or known to have failed, before
    // the test goes on. Callers must ask locked().
    explicit LockHolder(const QString& path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        // Encoded before the fork, so that the child makes system calls only: in a process with
        // threads, a lock such as the allocator's may be held for good in the child.
        const QByteArray name = QFile::encodeName(path);
        _child = ::fork();
        if (_child == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // The lock belongs to this open file and ends with the child. The written word lets a
            // test see that nobody else touched the file.
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0666);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(fd, "live", 4) == 4;
            (void)!::write(ready[1], locked ? "y" : "n", 1);
            // The read returns when the last write end is closed, which is why the child closed
            // its own copy above.
            char byte = 0;
            (void)!::read(release[0], &byte, 1);  // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        _release = release[1];
        char answer = 0;
        // If the fork failed or the child died, no write end is left open, the read returns 0 and
        // this stays false.
        _locked = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~LockHolder()
    {
        // Closing comes first, as it ends the child's read; waiting before it would never return.
        if (_release >= 0)
            ::close(_release);
        if (_child > 0)
            ::waitpid(_child, nullptr, 0);
    }
    // A copy would close the descriptor and wait for the child a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    [[nodiscard]] bool locked() const { return _locked; }

private:
    pid_t _child = -1;
    int _release = -1;
    bool _locked = false;
};

struct PartCase {
    std::string name;
    bool locked;  // by another process, as a live export holds it
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class PartFileLeftOver : public NativeLibraryTest, public testing::WithParamInterface<PartCase> {};

TEST_P(PartFileLeftOver, IsReplacedWhenStaleAndRefusesWhenLive)
{
    const QString db = makeDatabase(QStringLiteral("dev"), {{"a", 1000, 1, 2, 3, 4, 5}});
    const QString out = documentsFile(QStringLiteral("WY0001.csv"));
    const QString part = documentsFile(QStringLiteral(".WY0001.csv.part"));
    std::unique_ptr<LockHolder> holder;
    if (GetParam().locked) {
        holder = std::make_unique<LockHolder>(part);
        ASSERT_TRUE(holder->locked());
    } else {
        writeFile(part, "left by a killed export");
    }

    send(ExportCommand(ExportCommandStart{request(db, out, {"a"})}));
    ASSERT_TRUE(waitForEnds());
    // Lets in posts that come after the final one, so the comparison below covers them too.
    support::processEvents();

    if (GetParam().locked) {
        EXPECT_EQ(describe(exportPosts),
                  (std::vector<std::string>{"failed 0 0 " + part.toStdString() +
                                            " exists: another export may be writing it"}));
        EXPECT_EQ(contentOf(part), QByteArray("live"));
        EXPECT_FALSE(QFile::exists(out));
    } else {
        expectExportEnd(exportPosts, "finished 1 1");
        // The three bytes are the UTF-8 byte order mark, followed by the header line.
        EXPECT_TRUE(contentOf(out).startsWith("\xEF\xBB\xBFTarget ID,Time,"));
        EXPECT_FALSE(contentOf(out).contains("killed"));
        // The part file must be gone as well, not only the export be there.
        EXPECT_EQ(filesIn(temp.roots.documents), QStringList{QStringLiteral("WY0001.csv")});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PartFileLeftOver,
                         testing::Values(PartCase{"stale", false}, PartCase{"live", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(NativeLibraryTest, StartRemovesTheStalePartFilesOfTheDocumentsFolderOnly)
{
    writeFile(documentsFile(QStringLiteral(".WY0001.csv.part")), "stale");
    writeFile(documentsFile(QStringLiteral(".WY0002.xlsx.part")), "stale");
    writeFile(documentsFile(QStringLiteral(".hidden")), "mine");
    // Nothing stands before the suffix here, so it doesn't count as an export's part file.
    writeFile(documentsFile(QStringLiteral(".part")), "mine");
    writeFile(documentsFile(QStringLiteral("WY0001.csv")), "an export");
    writeFile(documentsFile(QStringLiteral("project/.P1.csv.part")), "not in the root");
    const LockHolder live(documentsFile(QStringLiteral(".WY0003.csv.part")));
    ASSERT_TRUE(live.locked());

    // SetUp started the library before these files existed, so a second start is needed to sweep
    // them.
    startBridge(roots());
    // The sweep runs on the library's worker before any later command.
    send(ExportCommand(ExportCommandStart{request(QStringLiteral("relative"), QString(), {})}));
    // Any final state will do; it only shows that the sweep is over.
    ASSERT_TRUE(waitForEnds());

    // The order is that of filesIn's sort by character code, with capitals before small letters.
    EXPECT_EQ(filesIn(temp.roots.documents),
              (QStringList{".WY0003.csv.part", ".hidden", ".part", "WY0001.csv"}));
    EXPECT_EQ(contentOf(documentsFile(QStringLiteral(".WY0003.csv.part"))), QByteArray("live"));
    EXPECT_TRUE(QFile::exists(documentsFile(QStringLiteral("project/.P1.csv.part"))));
}

}  // namespace
}  // namespace native_test
