#pragma once

// Where a player's pictures appear: an OpenGL widget that hands its context to the
// player's renderer, black until the first picture and whenever there is none. The
// renderer is attached while the widget has a context (again after a move to
// another window, which gives it a new one) and detached before the context goes.
// Repaints draw what the renderer has at that moment and never wait for a frame.

#include <QOpenGLWidget>

namespace client {

class VideoRenderer;

class VideoOutput final : public QOpenGLWidget {
    Q_OBJECT
public:
    // `renderer` must outlive the output.
    explicit VideoOutput(VideoRenderer& renderer, QWidget* parent = nullptr);
    ~VideoOutput() override;

    // Black in place of the renderer's pictures, from the next repaint on, until
    // unset: the media ended, so its last picture is no longer live.
    void setBlank(bool blank);

Q_SIGNALS:
    // The output has a context and the renderer was offered it (at the first show,
    // and again after a move to another window); `attached`: it draws there.
    void rendererReady(bool attached);

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void _detach();

    VideoRenderer& _renderer;
    QMetaObject::Connection _contextEnds;
    bool _attached = false;
    bool _blank = false;
};

}  // namespace client
