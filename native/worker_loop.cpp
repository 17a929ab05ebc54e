/*
 * Runs queued tasks on one thread that sleeps while the queue is empty. One mutex guards the queue
 * and both flags, and it is released before a task runs, so a task may itself post.
 */
#include "worker_loop.h"

namespace wydata {

void WorkerLoop::start()
{
    std::lock_guard lock(_mutex);
    if (_started || _quit)
        return;
    _started = true;
    _thread = std::thread([this] { _run(); });
}

void WorkerLoop::post(std::function<void()> task)
{
    {
        std::lock_guard lock(_mutex);
        if (_quit)
            return;
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void WorkerLoop::stop()
{
    // Destroyed after the lock is released, so whatever the dropped tasks hold is not torn down
    // under it.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        _quit = true;
        dropped.swap(_tasks);
    }
    _wake.notify_one();
    // A thread cannot join itself, so a stop from within a task skips this.
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id())
        _thread.join();
}

void WorkerLoop::_run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _quit || !_tasks.empty(); });
            if (_quit)
                return;
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
    }
}

}  // namespace wydata
