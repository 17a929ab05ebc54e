/*
 * Turns locations into a stack of page entries and shows the top one. A navigation resolves the
 * location through the route tree and its guards, builds the pages, lets _show() switch the
 * widgets, and only then removes the old entries, because _show() needs the old page still in
 * place to take its picture. Each entry shares a slot with the task its pusher awaits, and
 * removing the entry completes that slot.
 */
#include "ui/shell/router.h"

#include "ui/shell/fade_overlay.h"
#include "ui/shell/screen_factory.h"

#include <QCoreApplication>
#include <QStackedWidget>

#include <coroutine>

namespace shell {

// The meeting point of an entry and its pusher, in either order: a value that arrives first is
// kept for the await, a waiting handle is resumed when the value comes. Only the first completion
// counts, and the handle is taken out so that it is resumed once.
struct Router::PopSlot {
    std::optional<QVariant> value;
    std::coroutine_handle<> waiting;

    void complete(const QVariant& v)
    {
        if (value)
            return;
        value = v;
        if (auto handle = std::exchange(waiting, {})) {
            // Resume in a later turn, so the pusher never runs inside pop() or go().
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

namespace {

// Counts the locations tried, the first included: seven redirects in a row can still succeed,
// while an eighth, or a circle of guards, resolves to nothing.
constexpr int kRedirectLimit = 8;
constexpr const char* kRouterProperty = "shellRouter";

using Chain = std::vector<const Route*>;

// Depth-first search in declaration order; the first full match wins. A shell route uses up no
// segment, so its children are tried at the same index. For "/a/b" the chain gains the route "a",
// then its child "b", with any shell route passed on the way.
bool matchChildren(const Route& route, const QStringList& segments, qsizetype index, Chain& chain)
{
    for (const Route& child : route.children) {
        // Each branch works on a copy, so a dead end leaves no routes behind in `chain`.
        Chain attempt = chain;
        attempt.push_back(&child);
        if (child.shell) {
            if (matchChildren(child, segments, index, attempt)) {
                chain = std::move(attempt);
                return true;
            }
            continue;
        }
        if (index >= segments.size() || child.segment != segments[index])
            continue;
        if (index + 1 == segments.size() || matchChildren(child, segments, index + 1, attempt)) {
            chain = std::move(attempt);
            return true;
        }
    }
    return false;
}

// `value` and `waiting` point into the slot that `keep` holds alive, so the await stays valid
// after the entry, or the whole router, is gone.
struct PopAwaiter {
    std::shared_ptr<void> keep;
    std::optional<QVariant>* value;
    std::coroutine_handle<>* waiting;

    [[nodiscard]] bool await_ready() const { return value->has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { *waiting = handle; }
    [[nodiscard]] QVariant await_resume() const { return **value; }
};

// A free coroutine: it touches nothing of the router after the pop.
QCoro::Task<QVariant> awaitPop(PopAwaiter awaiter)
{
    co_return co_await awaiter;
}

}  // namespace

Router::Router(Route root, ShellBuilder shell, client::Clock& clock, QObject* parent)
    : QObject(parent), _root(std::move(root)), _shellBuilder(std::move(shell)), _clock(clock), _view(new QStackedWidget)
{
    _view->setObjectName(QStringLiteral("routerView"));
    // The mark that of() finds when it climbs from a page through its parents. It is stored as
    // QObject* because of() reads that exact type back.
    _view->setProperty(kRouterProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

Router* Router::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant router = w->property(kRouterProperty);
        if (router.isValid())
            return qobject_cast<Router*>(router.value<QObject*>());
    }
    return nullptr;
}

Router::~Router()
{
    // Pushers still waiting get an empty value instead of hanging; they resume from the event
    // loop, after this destructor.
    for (auto& entry : _entries)
        entry.slot->complete({});
    // The view may already have been deleted by its parent widget; the QPointer is then null and
    // the delete does nothing.
    delete _view.data();
}

void Router::setScreens(std::unique_ptr<RegisteredScreens> screens)
{
    _screens = std::move(screens);
}

QWidget* Router::view() const
{
    return _view;
}

QString Router::location() const
{
    return _entries.empty() ? QString() : _entries.back().location;
}

QWidget* Router::currentPage() const
{
    return _entries.empty() ? nullptr : _entries.back().page.data();
}

// Matches the path without its query, then asks the guards from the root down; the first redirect
// restarts the search with the new target and the same extra value. The result points into _root,
// which therefore must not change while a resolution is in use.
std::optional<Router::Resolution> Router::_resolve(const QString& location, const QVariant& extra) const
{
    QString target = location;
    for (int hop = 0; hop < kRedirectLimit; ++hop) {
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        if (!path.startsWith(QLatin1Char('/')))
            return std::nullopt;
        const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        Chain chain;
        if (segments.isEmpty() || !matchChildren(_root, segments, 0, chain))
            return std::nullopt;
        chain.insert(chain.begin(), &_root);

        const RouteState state{target, extra};
        std::optional<QString> redirect;
        for (const Route* route : chain) {
            if (route->redirect && (redirect = route->redirect(state)))
                break;
        }
        // A guard that names the current target counts as letting it through, so it cannot loop on
        // itself.
        if (redirect && *redirect != target) {
            target = *redirect;
            continue;
        }

        // One shell route in the chain puts all the pages of the result inside the shell, even
        // those of routes above it.
        Resolution r{target, extra, {}, false};
        QString prefix;
        for (const Route* route : chain) {
            if (route->shell)
                r.inShell = true;
            if (!route->segment.isEmpty())
                prefix += QLatin1Char('/') + route->segment;
            if (route->page)
                r.pages.emplace_back(route, prefix);
        }
        if (r.pages.empty())
            return std::nullopt;
        return r;
    }
    return std::nullopt;
}

// For "/a/b?x=1" with pages on both routes, the lower entry gets "/a" and no extra, the top one
// "/a/b?x=1" and the extra.
Router::Entry Router::_build(const Resolution& r, std::size_t index) const
{
    const auto& [route, path] = r.pages[index];
    const bool leaf = index + 1 == r.pages.size();
    // Pages under the leaf get their own path; the leaf keeps the full location.
    const RouteState state{leaf ? r.location : path, leaf ? r.extra : QVariant()};
    Entry e;
    e.location = state.location;
    e.page = route->page(state);
    e.inShell = r.inShell;
    e.slot = std::make_shared<PopSlot>();
    return e;
}

void Router::go(const QString& location, const QVariant& extra)
{
    const auto r = _resolve(location, extra);
    if (!r) {
        // Without this test a route tree lacking "/404" would recurse forever; as it is, the
        // current pages simply stay.
        if (location != u"/404")
            go(QStringLiteral("/404"), location);
        return;
    }
    std::vector<Entry> old = std::move(_entries);
    _entries.clear();
    for (std::size_t i = 0; i < r->pages.size(); ++i)
        _entries.push_back(_build(*r, i));
    _show();
    for (auto& entry : old)
        _removeEntry(entry, {});
}

QCoro::Task<QVariant> Router::push(const QString& location, const QVariant& extra)
{
    const auto r = _resolve(location, extra);
    if (!r) {
        // As for go(): the error page replaces every page, so nothing is left to pop.
        if (location != u"/404")
            go(QStringLiteral("/404"), location);
        // A slot that already has its value, so awaiting it does not suspend.
        auto done = std::make_shared<PopSlot>();
        done->value = QVariant();
        return awaitPop({done, &done->value, &done->waiting});
    }
    // Only the leaf is built; pages of its parent routes are not put under it, unlike in go().
    _entries.push_back(_build(*r, r->pages.size() - 1));
    // Copied before _show(), whose signal may run a handler that navigates and changes _entries.
    auto slot = _entries.back().slot;
    _show();
    return awaitPop({slot, &slot->value, &slot->waiting});
}

QCoro::Task<QVariant> Router::pushPage(QWidget* page)
{
    Entry e;
    // The unchanged location also means that _show() emits no locationChanged for this page.
    e.location = location();
    e.page = page;
    e.inShell = !_entries.empty() && _entries.back().inShell;
    e.slot = std::make_shared<PopSlot>();
    auto slot = e.slot;
    _entries.push_back(std::move(e));
    _show();
    return awaitPop({slot, &slot->value, &slot->waiting});
}

bool Router::popPage(const QWidget* page, const QVariant& value)
{
    if (_entries.size() <= 1 || !page || _entries.back().page != page)
        return false;
    pop(value);
    return true;
}

void Router::pop(const QVariant& value)
{
    if (_entries.size() <= 1)
        return;
    // The entry leaves the stack first, so _show() sees the page below as the top, while the
    // popped page is still on screen to be pictured.
    Entry top = std::move(_entries.back());
    _entries.pop_back();
    _show(Direction::back);
    _removeEntry(top, value);
}

void Router::_removeEntry(Entry& entry, const QVariant& value)
{
    if (QWidget* page = entry.page.data()) {
        if (_shellContent)
            _shellContent->removeWidget(page);
        _view->removeWidget(page);
        // Removal from the stack leaves the page a child of it until the deferred deletion, so it
        // must not stay visible.
        page->hide();
        // Later: the removal may come from a click inside this very page.
        page->deleteLater();
    }
    // Also reached when the page was destroyed elsewhere, so its pusher still gets an answer.
    entry.slot->complete(value);
}

void Router::_show(Direction direction)
{
    if (_entries.empty())
        return;
    const Entry& top = _entries.back();
    // Inside the shell only its content fades; the rail and the title bar stay.
    QWidget* shown = _view->currentWidget();
    const bool shellShown = shown && shown == _shellFrame;
    // Entering or leaving the shell fades the whole view.
    QWidget* faded = shellShown && top.inShell ? static_cast<QWidget*>(_shellContent) : _view.data();
    QPixmap before;
    if (shown && faded->isVisible())
        before = faded->grab();

    if (top.inShell) {
        if (!_shellFrame) {
            _shellContent = new QStackedWidget;
            _shellContent->setObjectName(QStringLiteral("shellContent"));
            _shellFrame = _shellBuilder(_shellContent);
            _view->addWidget(_shellFrame);
        }
        // go() can add several shell pages at once; those under the top join the stack too, ready
        // for a later pop.
        for (const Entry& e : _entries) {
            if (e.inShell && e.page && _shellContent->indexOf(e.page) < 0)
                _shellContent->addWidget(e.page);
        }
        _shellContent->setCurrentWidget(top.page);
        _view->setCurrentWidget(_shellFrame);
    } else if (top.page) {
        if (_view->indexOf(top.page) < 0)
            _view->addWidget(top.page);
        _view->setCurrentWidget(top.page);
    }

    // There is no picture when nothing was visible before, so the first page appears without a
    // fade. Going back runs the curve in reverse: at t = 0.25 the old picture has the opacity
    // easeIn(0.75).
    if (!before.isNull()) {
        // The picture of the old page over the new one: fading it out by 1 − easeIn(t)
        // looks the same as fading the new page in by easeIn(t) over the covered page.
        FadeOverlay::Curve curve = direction == Direction::forward ? [](qreal t) { return 1 - easeIn(t); }
                                                                    : [](qreal t) { return easeIn(1 - t); };
        FadeOverlay::start(faded, QStringLiteral("pageFade"), std::move(before), kTransitionMs, std::move(curve),
                           _clock);
    }
    // Comes last because a handler may navigate, which changes _entries and can leave `top`
    // dangling.
    if (top.location != _shownLocation) {
        _shownLocation = top.location;
        Q_EMIT locationChanged(_shownLocation);
    }
}

}  // namespace shell
