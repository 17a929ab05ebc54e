#pragma once

// The settings pages inside the real root view, router and shell, over the run's
// services built with fakes: the root view activates the language and applies the
// theme as the configuration changes, as in a run.

#include "shell/shell_fixture.h"

#include <QTest>

namespace settingstest {

class SettingsFixture : public shelltest::ShellFixture {
protected:
    // Goes to `location` and gives its page.
    template <typename Page>
    Page* open(const char* location)
    {
        router().go(QString::fromLatin1(location));
        clock.advance(500);
        auto* page = qobject_cast<Page*>(router().currentPage());
        EXPECT_NE(page, nullptr) << location;
        return page;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
};

}  // namespace settingstest
