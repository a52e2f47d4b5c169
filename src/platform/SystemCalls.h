#pragma once

#include <atomic>

// The system calls of a unit, made through an object that a test may put its own in place of: to count
// them, to make them fail, or to stand in for what the file system it runs on cannot do. `Calls` is
// the unit's class of calls; its own members make the real calls.
template<typename Calls>
class SystemCalls
{
public:
    static Calls &current()
    {
        Calls *replaced = installed().load();
        return replaced ? *replaced : real();
    }

    // Puts `calls` in place for as long as it lives.
    class Scoped
    {
    public:
        explicit Scoped(Calls *calls) : m_previous(installed().exchange(calls)) {}
        ~Scoped() { installed().store(m_previous); }
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;

    private:
        Calls *m_previous;
    };

private:
    static Calls &real()
    {
        static Calls calls;
        return calls;
    }
    static std::atomic<Calls *> &installed()
    {
        static std::atomic<Calls *> replaced{nullptr};
        return replaced;
    }
};
