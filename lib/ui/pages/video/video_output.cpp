/*
 * Connects Qt's OpenGL widget to a VideoRenderer: initializeGL offers it the context, its frame
 * notices become queued repaints, and paintGL lets it draw or clears to black. _attached records
 * whether the renderer holds the context, so it is detached once, whether the context or the
 * widget goes first.
 */
#include "ui/pages/video/video_output.h"

#include "services/media_player.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace client {
namespace {

void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

VideoOutput::VideoOutput(VideoRenderer& renderer, QWidget* parent) : QOpenGLWidget(parent), _renderer(renderer)
{
    setObjectName(QStringLiteral("videoOutput"));
}

VideoOutput::~VideoOutput()
{
    // The base class destroys the context after this body, when this is no longer
    // a VideoOutput: the renderer goes here.
    disconnect(_contextEnds);
    if (!_attached)
        return;
    // The renderer frees its OpenGL objects in _detach, which needs their context to be current.
    makeCurrent();
    _detach();
    doneCurrent();
}

void VideoOutput::initializeGL()
{
    // This runs again for a new context, so the link to the previous one is dropped first.
    disconnect(_contextEnds);
    _contextEnds = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        _detach();
        doneCurrent();
    }, Qt::DirectConnection);
    // Called from the engine's threads: only a queued repaint.
    _attached = _renderer.attach(&procAddress, nullptr, [this] {
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    });
    Q_EMIT rendererReady(_attached);
}

void VideoOutput::setBlank(bool blank)
{
    if (blank == _blank)
        return;
    _blank = blank;
    update();
}

void VideoOutput::paintGL()
{
    if (_attached && !_blank) {
        const qreal ratio = devicePixelRatioF();
        // Widget sizes are logical while the framebuffer is in device pixels: 800 by 450 at ratio
        // 1.5 is 1200 by 675. QOpenGLWidget draws into a framebuffer of its own, hence the id
        // lookup.
        _renderer.render(static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                         static_cast<int>(height() * ratio));
        return;
    }
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

void VideoOutput::_detach()
{
    if (!_attached)
        return;
    _attached = false;
    _renderer.detach();
}

}  // namespace client
