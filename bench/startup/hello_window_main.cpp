// The anchor of the start-up bench: a Qt Widgets hello world built as the app is, with
// the same GL-sharing attribute, that prints one line once its first frame is on
// screen, as the app prints its start-duration line.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWindow>

#include <cstdio>

namespace {

class FirstFrame final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [] { std::printf("first frame\n"), std::fflush(stdout); }, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Hello"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(920, 680);
    window.winId();
    FirstFrame watcher;
    window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return app.exec();
}
