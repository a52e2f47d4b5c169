/*
 * Runs blocks of work on the application's thread by posting each operation to its event loop; the
 * queue object itself keeps no state.
 */
#include "OperationQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

void BlockOperation::addExecutionBlock(std::function<void()> block)
{
    if (block && !m_finished)
        m_blocks.push_back(std::move(block));
}

void BlockOperation::start()
{
    if (m_finished || m_cancelled) {
        m_finished = true;
        return;
    }
    // Set before the blocks run, so that a block calling start() on its own operation, or adding a
    // block to it, has no effect.
    m_finished = true;
    const auto blocks = std::move(m_blocks);
    m_blocks.clear();
    for (const auto &block : blocks)
        block();
}

OperationQueue &OperationQueue::mainQueue()
{
    static OperationQueue queue;
    return queue;
}

void OperationQueue::addOperation(std::shared_ptr<BlockOperation> operation)
{
    // Without an application object there is no loop to post to, and the operation is dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!operation || !app)
        return;
    // Queued events of one receiver are delivered in the order they were posted.
    QMetaObject::invokeMethod(app, [operation = std::move(operation)] { operation->start(); }, Qt::QueuedConnection);
}

void OperationQueue::addOperationWithBlock(std::function<void()> block)
{
    if (block)
        addOperation(std::make_shared<BlockOperation>(std::move(block)));
}
