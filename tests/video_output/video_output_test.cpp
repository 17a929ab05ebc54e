// The video page's output under a real OpenGL context, over a fake player whose
// pictures are one colour: the picture shows while the stream plays, the end of the
// stream repaints the area black by itself, and play brings the pictures back. Needs
// an X server with OpenGL (the offscreen platform has none): skipped without one.

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "ui/pages/video/video_controls.h"
#include "ui/pages/video/video_output.h"
#include "ui/pages/video/video_player.h"

#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString kStream = QStringLiteral("rtsp://127.0.0.1:8554/cam");
const QColor kPicture(0, 128, 255);

// Every picture is the one colour, drawn where the output says.
class ColourRenderer final : public client::VideoRenderer {
public:
    bool attach(ProcAddress, void*, std::function<void()>) override { return true; }
    void render(int framebuffer, int width, int height) override
    {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl->glViewport(0, 0, width, height);
        gl->glClearColor(kPicture.redF(), kPicture.greenF(), kPicture.blueF(), 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    void detach() override {}
};

class Paints final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

bool openGlAvailable()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    return context.create() && context.makeCurrent(&surface);
}

class VideoOutputGl : public testing::Test {
protected:
    void SetUp() override
    {
        if (!openGlAvailable())
            GTEST_SKIP() << "no OpenGL on this display";
        players.pictures = &renderer;
        window.resize(800, 600);
        new QVBoxLayout(&window);
        page = new client::VideoPlayer(kStream, players, network, clock);
        window.layout()->addWidget(page);
        window.show();
        output = page->findChild<client::VideoOutput*>();
        ASSERT_NE(output, nullptr);
        output->installEventFilter(&paints);
        // The stream opens once the output has its context.
        ASSERT_TRUE(support::waitUntil([this] { return players.last() && !players.last()->opened.isEmpty(); }));
    }

    // As a name, which a failure prints.
    [[nodiscard]] QString centre() const
    {
        const QImage frame = output->grabFramebuffer();
        return frame.pixelColor(frame.rect().center()).name();
    }

    // A paint of the output that no grab asked for.
    bool repaints()
    {
        const int before = paints.count;
        return support::waitUntil([&] { return paints.count > before; });
    }

    ColourRenderer renderer;
    support::FakeMediaPlayers players;
    client::SharedNetworkSettings network;
    support::FakeClock clock;
    Paints paints;
    QWidget window;
    QPointer<client::VideoPlayer> page;
    client::VideoOutput* output = nullptr;
};

TEST_F(VideoOutputGl, TheEndedStreamTurnsBlackAndPlayBringsThePictureBack)
{
    EXPECT_EQ(centre(), kPicture.name());

    players.last()->end();
    EXPECT_TRUE(repaints()) << "nothing repainted the last picture away";
    EXPECT_EQ(centre(), QStringLiteral("#000000"));

    QTest::mouseClick(page->controls()->playPauseButton(), Qt::LeftButton);
    EXPECT_EQ(players.last()->opened.size(), 2);
    EXPECT_TRUE(repaints());
    EXPECT_EQ(centre(), kPicture.name());
}

}  // namespace
