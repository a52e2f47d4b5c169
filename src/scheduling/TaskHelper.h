#pragma once

#include <QString>

class TaskProtocolMTG;

// Class operations on any task kind: the rate of its work resources and the completion words.
class TaskHelper
{
public:
    // Effort seconds that one working second yields: the sum over the assigned work resources of
    // min(units, the resource's unit) / 100 x productivity / 100; 0 when no work resource counts.
    static double workRate(const TaskProtocolMTG *task);
    static double convertDurationToEffortWithTask(const TaskProtocolMTG *task, double value);
    static double convertEffortToDurationWithTask(const TaskProtocolMTG *task, double value);
    static QString compliteString(double percent);
};
