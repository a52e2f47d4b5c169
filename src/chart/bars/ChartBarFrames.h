#pragma once

#include <QRectF>

// Where a task's row and bar lie on the canvas, as the connectors need them. The rows implement it;
// a task without a row answers an empty (zero) rectangle for both.
class ChartBarFrames
{
public:
    virtual ~ChartBarFrames() = default;
    virtual QRectF rowFrameForTask(qint64 taskID) const = 0;
    virtual QRectF barFrameForTask(qint64 taskID) const = 0;
};
