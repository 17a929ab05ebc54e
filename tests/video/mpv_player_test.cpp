// The desktop's player (libmpv) against cameras' RTSP servers on loopback: it offers
// UDP first and falls back to TCP, and a server that goes silent, before or after
// PLAY, ends the playback after the time-out given with the source.

#include "video/fake_rtsp_server.h"

#include "support/await.h"
#include "ui/pages/video/mpv/mpv_player.h"
#include "ui/starter/media_engine.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using support::FakeRtspServer;

constexpr int kTimeoutMs = 400;

struct ServerRow {
    const char* name;
    FakeRtspServer::Speaks speaks;
    QList<QByteArray> requests;  // what the player asked, up to its PLAY
};

void PrintTo(const ServerRow& row, std::ostream* os) { *os << row.name; }

class AgainstRtsp : public testing::TestWithParam<ServerRow> {
protected:
    static void SetUpTestSuite() { shell::initMediaEngine(); }
};

TEST_P(AgainstRtsp, PlaybackEndsOnceTheServerIsSilentForTheTimeOut)
{
    FakeRtspServer server(GetParam().speaks);
    client::MpvPlayer player;
    int ended = 0;
    QObject::connect(&player, &client::MediaPlayer::playbackEnded, [&] { ++ended; });
    QElapsedTimer clock;
    clock.start();
    player.open(client::MediaSource{server.url(), kTimeoutMs});

    // Without the time-out it would wait for good.
    ASSERT_TRUE(support::waitUntil([&] { return ended > 0; }, 30000)) << "still waiting for the silent server";
    EXPECT_GE(clock.elapsed(), kTimeoutMs);
    EXPECT_EQ(server.connections() > 0, true);
    QList<QByteArray> upToPlay = server.requests();
    if (const qsizetype play = upToPlay.indexOf("PLAY"); play >= 0)
        upToPlay = upToPlay.mid(0, play + 1);
    EXPECT_EQ(upToPlay, GetParam().requests);
    EXPECT_FALSE(player.playing());
    support::processEvents();
    EXPECT_EQ(ended, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, AgainstRtsp,
    testing::Values(ServerRow{"acceptsAndNeverAnswers", FakeRtspServer::Speaks::nothing, {}},
                    ServerRow{"speaksUdpOnly", FakeRtspServer::Speaks::udpOnly, {"OPTIONS", "DESCRIBE", "SETUP udp", "PLAY"}},
                    ServerRow{"speaksTcpOnly",
                              FakeRtspServer::Speaks::tcpOnly,
                              {"OPTIONS", "DESCRIBE", "SETUP udp", "SETUP tcp", "PLAY"}}),
    [](const testing::TestParamInfo<ServerRow>& info) { return std::string(info.param.name); });

}  // namespace
