#include "platform/CallWithin.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

bool callWithin(int milliseconds, std::function<void()> call)
{
    struct Ended
    {
        std::mutex mutex;
        std::condition_variable told;
        bool ended = false;
    };
    // Shared with the thread, which may outlive the wait.
    auto ended = std::make_shared<Ended>();
    auto job = std::make_shared<std::function<void()>>(std::move(call));
    try {
        std::thread([ended, job] {
            (*job)();
            const std::lock_guard<std::mutex> guard(ended->mutex);
            ended->ended = true;
            ended->told.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare (the system refused one where memory runs out): the call runs here,
        // without its bound, rather than not at all.
        (*job)();
        return true;
    }
    std::unique_lock<std::mutex> lock(ended->mutex);
    return ended->told.wait_for(lock, std::chrono::milliseconds(std::max(0, milliseconds)), [&] { return ended->ended; });
}
