#pragma once

#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <QString>

// Asks a task, group or milestone for a text that each kind answers with a method of its own name
// (durationStringValue, effortStringValue, ...): text is called with the item as its own kind.
template<class Text>
QString textByKind(const TaskProtocolMTG *task, Text text)
{
    if (const auto *t = dynamic_cast<const Task *>(task))
        return text(const_cast<Task *>(t));
    if (const auto *g = dynamic_cast<const Group *>(task))
        return text(g);
    if (const auto *m = dynamic_cast<const MileStone *>(task))
        return text(m);
    return {};
}
