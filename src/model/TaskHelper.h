#pragma once

#include <QColor>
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
    static QString completeString(double percent);

    // --- resources, relations, colour ---
    // Titles of the assigned resources in assignment order, joined by "; ".
    static QString resourcesStringWithTask(const TaskProtocolMTG *task);
    // Assignment labels of the task, in plain (case-sensitive) ascending order, joined by "; ".
    static QString assignedResourcesWithTask(const TaskProtocolMTG *task);
    // The bar colour: the task's own unless it is the default and a resource has a colour of its own.
    static QColor getTaskColorWithTask(const TaskProtocolMTG *task);
    static QString dependenciesStringWithTask(const TaskProtocolMTG *task);
    static QString prerequisitesStringWithTask(const TaskProtocolMTG *task);
};
