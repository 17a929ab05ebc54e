/*
 * Draws and places the full-screen button over its section, and separately makes Esc step back one
 * level. The button neither follows its section nor remembers the mode: present() reads the
 * section's width when called, so it has to be called again after a resize or a toggle.
 */
#include "ui/target_manager/widgets/full_screen_toggle.h"

#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/shell/router.h"

#include <QShortcut>

#include <QVariant>

namespace client {

FullScreenToggle::FullScreenToggle(QWidget* section) : QToolButton(section)
{
    setObjectName(QStringLiteral("fullScreenToggle"));
    setFixedSize(kSide, kSide);
    setIconSize(QSize(kSide - 8, kSide - 8));
    setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 128); color: white; border-radius: 4px; }"));
    present(false);
}

void FullScreenToggle::present(bool fullScreen)
{
    setIcon(glyphIcon(fullScreen ? Glyph::exitFullScreen : Glyph::fullScreen, kSide - 8, Qt::white));
    setProperty("exitFullScreen", fullScreen);
    const QWidget* section = parentWidget();
    // In a section 400 px wide, x is 400 - 8 - 30 = 362.
    move(section->width() - kInset - kSide, fullScreen ? kInset : kTop);
    raise();
}

void installEscapeBack(QWidget* screen, std::function<bool()> leaveFullScreen)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, screen, [screen, leave = std::move(leaveFullScreen)] {
        // A window-wide shortcut also fires for a hidden screen, hence the first test. The order
        // matters: leave() acts when called, so it comes last.
        if (!screen->isVisible() || ModalOverlay::topmost(screen) || leave())
            return;
        // The page on the router is the one holding this screen (TargetManage in the
        // app), not necessarily the screen itself.
        shell::Router* router = shell::Router::of(screen);
        QWidget* page = router ? router->currentPage() : nullptr;
        if (page && (page == screen || page->isAncestorOf(screen)))
            router->popPage(page);
    });
}

}  // namespace client
