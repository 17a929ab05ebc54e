#pragma once

// The one path-based router: a stack of pages, full-window pages side by side with
// the shell frame, whose own content stack holds the pages of the shell routes.
// Guards run on every go and push, before a page is built. A location that matches
// no route, pushed or gone to, goes to "/404" (replacing every page) with that
// location as the extra value. Every change of the page on screen fades: the new page
// fades in over the covered one through an ease-in curve, a popped page fades out.

#include "ui/shell/route.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

class QStackedWidget;

namespace client {
class Clock;
}

namespace shell {

class RegisteredScreens;

// Builds the shell frame once, around the stack that shows the shell pages.
using ShellBuilder = std::function<QWidget*(QStackedWidget* content)>;

class Router final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTransitionMs = 300;

    Router(Route root, ShellBuilder shell, client::Clock& clock, QObject* parent = nullptr);
    ~Router() override;

    // The widget that shows the current pages; the caller puts it in a layout.
    [[nodiscard]] QWidget* view() const;

    // Replaces every page by the pages of the location's matched routes.
    void go(const QString& location, const QVariant& extra = {});
    // Puts the location's page on top; completes with the value given to pop(), or
    // with an empty value when a later go() removes the page.
    QCoro::Task<QVariant> push(const QString& location, const QVariant& extra = {});
    // Removes the top page; the last page stays.
    void pop(const QVariant& value = {});

    // Puts a page the caller built on top, as a new page above the current one: in
    // the shell when that one is, under the same location. Completes as push().
    QCoro::Task<QVariant> pushPage(QWidget* page);
    // Removes `page` with `value` when it is the top page; false when it is not.
    bool popPage(const QWidget* page, const QVariant& value = {});

    // The router whose pages hold `widget`; null outside every router.
    [[nodiscard]] static Router* of(const QWidget* widget);

    // The screens pushed by name (screensFor); null until set.
    void setScreens(std::unique_ptr<RegisteredScreens> screens);
    [[nodiscard]] RegisteredScreens* screens() const { return _screens.get(); }

    [[nodiscard]] QString location() const;
    [[nodiscard]] int depth() const { return static_cast<int>(_entries.size()); }
    [[nodiscard]] QWidget* currentPage() const;

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    struct PopSlot;
    struct Entry {
        QString location;
        QPointer<QWidget> page;
        bool inShell = false;
        std::shared_ptr<PopSlot> slot;
    };
    struct Resolution {
        QString location;
        QVariant extra;
        std::vector<std::pair<const Route*, QString>> pages;  // routes with a page, and their paths
        bool inShell = false;
    };

    [[nodiscard]] std::optional<Resolution> _resolve(const QString& location, const QVariant& extra) const;
    [[nodiscard]] Entry _build(const Resolution& r, std::size_t index) const;
    void _removeEntry(Entry& entry, const QVariant& value);
    enum class Direction { forward, back };
    void _show(Direction direction = Direction::forward);

    Route _root;
    ShellBuilder _shellBuilder;
    client::Clock& _clock;
    QPointer<QStackedWidget> _view;
    QPointer<QWidget> _shellFrame;
    QPointer<QStackedWidget> _shellContent;
    std::vector<Entry> _entries;
    QString _shownLocation;
    std::unique_ptr<RegisteredScreens> _screens;
};

}  // namespace shell
