#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// A unit of work made of blocks run in order; cancelled before it starts, it runs nothing.
class BlockOperation
{
public:
    BlockOperation() = default;
    explicit BlockOperation(std::function<void()> block) { addExecutionBlock(std::move(block)); }
    virtual ~BlockOperation() = default;

    void addExecutionBlock(std::function<void()> block);
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }
    // Runs the blocks once (nothing when cancelled or already run).
    void start();

private:
    std::vector<std::function<void()>> m_blocks;
    bool m_cancelled = false;
    bool m_finished = false;
};

// A block operation with a stop flag and a tag for the code that runs it.
class CNSBlockOperation : public BlockOperation
{
public:
    using BlockOperation::BlockOperation;

    bool stop() const { return m_stop; }
    void setStop(bool stop) { m_stop = stop; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

private:
    bool m_stop = false;
    qint64 m_tag = 0;
};

// The queue of the main thread: operations added to it run there, in order, at later turns of the
// event loop. May be fed from any thread.
class OperationQueue
{
public:
    static OperationQueue &mainQueue();

    void addOperation(std::shared_ptr<BlockOperation> operation);
    void addOperationWithBlock(std::function<void()> block);
};
