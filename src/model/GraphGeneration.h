#pragma once

#include <QtGlobal>

// A number that changes with every change of the plan's structure: which items and relations exist,
// the ends of a relation, the relations an item lists, an item's parent and outline number. Caches
// built from that structure (visiting orders, the re-dating order, relation tables) keep the number
// they were built at and are good while it stays. One number for all plans: a change anywhere renews
// every cache, which costs a rebuild, never a wrong result. Main thread only, like the model.
namespace graphgeneration {

inline quint64 &counter()
{
    static quint64 value = 1;
    return value;
}

inline quint64 current() { return counter(); }
inline void bump() { ++counter(); }
// A fresh number, never handed out before (a project's identity).
inline quint64 next() { return ++counter(); }

} // namespace graphgeneration

// A number that changes with every change of an assignment (a task's resources and their units) and of
// a group's list of children. What is made from the children's assignments (a group's tally and the key
// of its effort line) keeps the number it was made at, together with the structure's.
namespace assignmentgeneration {

inline quint64 &counter()
{
    static quint64 value = 1;
    return value;
}

inline quint64 current() { return counter(); }
inline void bump() { ++counter(); }

} // namespace assignmentgeneration
