#include "ui/starter/start_duration.h"

#include "base/log.h"

#include <QEvent>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <ctime>

#include <unistd.h>

namespace shell {

qint64 processAgeMs()
{
    // Field 22 of /proc/self/stat: the start in clock ticks since boot, the clock
    // CLOCK_BOOTTIME counts. The command name (field 2) may hold blanks, so fields
    // are counted after its closing parenthesis.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr int kStartField = 22 - 3;  // fields from the state (3) on
    if (fields.size() <= kStartField)
        return -1;
    bool ok = false;
    const qint64 ticks = fields[kStartField].toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ok || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const qint64 nowMs = qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return std::max<qint64>(0, nowMs - ticks * 1000 / perSecond);
}

void StartDurationLine::watch(QWidget* window, Age age)
{
    if (window)
        new StartDurationLine(window, std::move(age));
}

StartDurationLine::StartDurationLine(QWidget* window, Age age) : QObject(window), _age(std::move(age))
{
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible())
        handle->installEventFilter(this);
    else
        window->installEventFilter(this);
}

bool StartDurationLine::eventFilter(QObject* watched, QEvent* event)
{
    // A shown widget has its platform window, whose first exposure paints the widgets
    // and puts the frame on screen before the queued print runs.
    if (event->type() == QEvent::Show && watched == parent()) {
        if (QWindow* handle = static_cast<QWidget*>(watched)->windowHandle()) {
            watched->removeEventFilter(this);
            handle->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Expose && watched->isWindowType()
               && static_cast<QWindow*>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                const qint64 ms = _age();
                if (ms >= 0)
                    client::consolePrint(QStringLiteral("App启动耗时:%1 ms").arg(ms));
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return false;
}

}  // namespace shell
