// The main window's frame and maximised state outlive the run, through the
// preference file.

#include "base/preference_store.h"
#include "support/await.h"
#include "support/temp_roots.h"
#include "ui/shell/window_geometry.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture object and so its own `temp`. Within one test every call of
// file() gives the same path, which is how a second store stands in for the next run.
class WindowGeometry : public testing::Test {
protected:
    [[nodiscard]] QString file() const { return temp.roots.appSupport + QStringLiteral("/preferences.ini"); }

    support::TempRoots temp;
};

TEST_F(WindowGeometry, TheNextRunOpensAtTheLastFrame)
{
    QRect left;
    {
        // The inner scope ends the first run: the window goes first, then the store, before a
        // second store opens the same file.
        client::PreferenceStore store(file());
        QWidget window;
        // Differs from the 1010 by 730 set later, so a matching size in the second window has to
        // come from the stored value.
        window.resize(920, 680);
        shell::keepWindowGeometry(&window, store);
        window.show();
        window.setGeometry(40, 60, 1010, 730);
        support::processEvents();
        left = window.frameGeometry();
        window.close();
    }
    client::PreferenceStore store(file());
    QWidget next;
    next.resize(920, 680);
    shell::keepWindowGeometry(&next, store);
    next.show();
    support::processEvents();
    EXPECT_EQ(next.size(), QSize(1010, 730));
    EXPECT_EQ(next.frameGeometry(), left);
    EXPECT_FALSE(next.isMaximized());
}

TEST_F(WindowGeometry, AMaximisedWindowComesBackMaximised)
{
    {
        client::PreferenceStore store(file());
        QWidget window;
        shell::keepWindowGeometry(&window, store);
        window.showMaximized();
        support::processEvents();
        window.close();
    }
    client::PreferenceStore store(file());
    QWidget next;
    shell::keepWindowGeometry(&next, store);
    next.show();
    support::processEvents();
    EXPECT_TRUE(next.isMaximized());
}

TEST_F(WindowGeometry, AFirstRunOrAnUnreadableValueKeepsTheFrameGiven)
{
    // Both passes share one file. A pass with empty text writes nothing itself; the other puts its
    // text under the key before keepWindowGeometry() sees the window.
    for (const char* kept : {"", "bm90IGEgZ2VvbWV0cnk="}) {
        client::PreferenceStore store(file());
        if (*kept)
            ASSERT_TRUE(store.setString(QString::fromLatin1(shell::kWindowGeometryKey), QString::fromLatin1(kept)));
        QWidget window;
        window.setGeometry(10, 20, 920, 680);
        shell::keepWindowGeometry(&window, store);
        window.show();
        support::processEvents();
        EXPECT_EQ(window.size(), QSize(920, 680)) << kept;
        window.hide();
    }
}

}  // namespace
