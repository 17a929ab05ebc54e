// Start-up of the app beside a Qt Widgets hello world built the same way: exec to the
// first frame on screen (each program prints a line then), the two started in turn,
// and the resident memory of each 10 s after its start, the two side by side. Each
// figure is a median; the ratios app / hello world are what the goals name:
// time ≤ 1.5×, resident memory ≤ 1.3×.
//
// The app runs in a fresh home of its own (first run: splash, then the agreement),
// with every outside address it could reach pointed at loopback and its discovery
// off. Give it a display (xvfb-run -a) or QT_QPA_PLATFORM=offscreen.

#include "bench_args.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string path;
    std::string marker;  // the line it prints at its first frame
};

// A started program with its output on a pipe.
class Child {
public:
    Child(const Program& program, const std::vector<std::string>& environment)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<char*> env;
        for (const auto& e : environment)
            env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        started = Clock::now();
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
            ::execve(argv[0], argv, env.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        _out = fds[0];
    }

    ~Child()
    {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            ::close(_out);
    }

    // Milliseconds from the start to the line holding `marker`; nothing when the
    // program ended or said nothing for `timeoutMs`.
    std::optional<double> waitFor(const std::string& marker, int timeoutMs)
    {
        std::string seen;
        char buffer[4096];
        while (true) {
            pollfd p{_out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return std::nullopt;
            const ssize_t n = ::read(_out, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            seen.append(buffer, static_cast<std::size_t>(n));
            if (seen.find(marker) != std::string::npos)
                return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
    }

    // Resident set in MiB, from /proc; nothing once it is gone.
    [[nodiscard]] std::optional<double> residentMiB() const
    {
        FILE* status = std::fopen(("/proc/" + std::to_string(_pid) + "/status").c_str(), "r");
        if (!status)
            return std::nullopt;
        char line[256];
        std::optional<double> kib;
        while (std::fgets(line, sizeof line, status)) {
            long value = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &value) == 1)
                kib = double(value);
        }
        std::fclose(status);
        if (!kib)
            return std::nullopt;
        return *kib / 1024.0;
    }

    Clock::time_point started;

private:
    pid_t _pid = -1;
    int _out = -1;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The app's first run, each time in a fresh home: nothing it reads at start comes
// from this machine's own settings, and nothing leaves loopback.
std::vector<std::string> freshHome(const QString& root)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString data = root + QStringLiteral("/data");
    QSettings preferences(data + QStringLiteral("/Quorvane/Quorvane/preferences.ini"), QSettings::IniFormat);
    const std::pair<const char*, const char*> network[] = {
        {"network\\hotspotHost", "127.0.0.1"},       {"network\\hotspotProbeEnabled", "false"},
        {"network\\mdnsEnabled", "false"},           {"network\\mdnsGroup", "127.0.0.1"},
        {"network\\platformBaseUrl", "http://127.0.0.1:9"},
        {"network\\newPlatformBrokerHost", "127.0.0.1"}, {"network\\oldPlatformBrokerHost", "127.0.0.1"},
    };
    for (const auto& [key, value] : network)
        preferences.setValue(QStringLiteral("prefs/") + QString::fromLatin1(key), QString::fromLatin1(value));
    preferences.sync();

    std::vector<std::string> env;
    for (const char* name : {"PATH", "DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "LANG", "XDG_RUNTIME_DIR"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    const auto at = [&](const char* name, const QString& path) {
        env.push_back(std::string(name) + "=" + path.toStdString());
    };
    at("HOME", root);
    at("XDG_DATA_HOME", data);
    at("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    at("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    // No session bus: the keychain answers "none" at once instead of starting one.
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    return env;
}

struct Figures {
    std::vector<double> helloMs, appMs, helloMiB, appMiB;
};

void measure(const Program& hello, const Program& app, int rounds, int memoryRounds, int memoryAfterMs,
             Figures& figures)
{
    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    constexpr int kFrameTimeoutMs = 30000;
    for (int round = 0; round < rounds; ++round) {
        // In turn, the anchor first in even rounds and second in odd ones.
        const bool helloFirst = round % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isHello = (k == 0) == helloFirst;
            const Program& program = isHello ? hello : app;
            Child child(program, freshHome(home));
            if (auto ms = child.waitFor(program.marker, kFrameTimeoutMs))
                (isHello ? figures.helloMs : figures.appMs).push_back(*ms);
            else
                std::fprintf(stderr, "%s showed no frame\n", program.path.c_str());
        }
    }
    for (int round = 0; round < memoryRounds; ++round) {
        Child helloChild(hello, freshHome(home + QStringLiteral("-hello")));
        Child appChild(app, freshHome(home));
        std::this_thread::sleep_until(appChild.started + std::chrono::milliseconds(memoryAfterMs));
        if (auto mib = helloChild.residentMiB())
            figures.helloMiB.push_back(*mib);
        if (auto mib = appChild.residentMiB())
            figures.appMiB.push_back(*mib);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    const Program hello{(bin + QStringLiteral("/quorvane_startup_hello")).toStdString(), "first frame"};
    const Program app{(bin + QStringLiteral("/quorvane")).toStdString(), "App启动耗时:"};
    const int rounds = isShort ? 2 : 15;
    const int memoryRounds = isShort ? 1 : 3;
    const int memoryAfterMs = isShort ? 1000 : 10000;

    Figures figures;
    benchmark::RegisterBenchmark("Startup/ExecToFirstFrameAndResidentMemory", [&](benchmark::State& state) {
        for (auto _ : state) {
            const auto begun = Clock::now();
            measure(hello, app, rounds, memoryRounds, memoryAfterMs, figures);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begun).count());
        }
        const double helloMs = median(figures.helloMs), appMs = median(figures.appMs);
        const double helloMiB = median(figures.helloMiB), appMiB = median(figures.appMiB);
        state.counters["hello_ms"] = helloMs;
        state.counters["app_ms"] = appMs;
        state.counters["time_ratio"] = helloMs > 0 ? appMs / helloMs : 0;
        state.counters["hello_MiB"] = helloMiB;
        state.counters["app_MiB"] = appMiB;
        state.counters["memory_ratio"] = helloMiB > 0 ? appMiB / helloMiB : 0;
        if (figures.appMs.empty() || figures.helloMs.empty())
            state.SkipWithError("a program showed no frame");
    })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double helloMs = median(figures.helloMs), appMs = median(figures.appMs);
    const double helloMiB = median(figures.helloMiB), appMiB = median(figures.appMiB);
    std::printf("exec to first frame (median of %zu / %zu): hello world %.1f ms, app %.1f ms, ratio %.2f (goal <= 1.5)\n",
                figures.helloMs.size(), figures.appMs.size(), helloMs, appMs, helloMs > 0 ? appMs / helloMs : 0);
    std::printf("resident at %d s (median of %zu / %zu): hello world %.1f MiB, app %.1f MiB, ratio %.2f (goal <= 1.3)\n",
                memoryAfterMs / 1000, figures.helloMiB.size(), figures.appMiB.size(), helloMiB, appMiB,
                helloMiB > 0 ? appMiB / helloMiB : 0);
    return figures.appMs.empty() || figures.helloMs.empty() ? 1 : 0;
}
