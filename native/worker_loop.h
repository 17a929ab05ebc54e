#pragma once

// The library's one worker thread and its queue of tasks, run one at a time in the
// order they were queued. Tasks queued before the thread starts wait for it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace wydata {

class WorkerLoop {
public:
    WorkerLoop() = default;
    ~WorkerLoop() { stop(); }
    WorkerLoop(const WorkerLoop&) = delete;
    WorkerLoop& operator=(const WorkerLoop&) = delete;

    // Once; later calls do nothing.
    void start();

    // From any thread.
    void post(std::function<void()> task);

    // Ends the thread after the task it runs and joins it; the tasks left are dropped.
    void stop();

private:
    void _run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    bool _started = false;
    bool _quit = false;
    std::thread _thread;
};

}  // namespace wydata
