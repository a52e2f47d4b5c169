#pragma once

#include <atomic>
#include <functional>

class ReadProgress;

// A long read of files runs on a worker thread while the calling thread, which owns the model, keeps
// telling `progress` (and so turns its events: the windows answer). The work only reads or writes
// files; it reports how far it got and hears a stop through its Report. Stopped, the work is still
// waited for (the windows repainting meanwhile), so nothing it touches outlives the call.
namespace ReadOnWorker {

struct Report
{
    std::atomic<int> reached{0}; // steps of ReadProgress::kSteps within the caller's current stage
    std::atomic<bool> stop{false};
};

enum class Ended {
    Done,
    Stopped,     // the progress said stop
    OutOfMemory, // the work, or the telling of its progress, could not get the memory (or the thread) it asked for
};

Ended run(ReadProgress *progress, const std::function<void(Report &report)> &work);

// Tests stand in for a system that makes no thread for the worker.
void setWorkerRefusedForTesting(bool refused);

} // namespace ReadOnWorker
