#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The signals that end the program from outside (SIGTERM at a logout or shutdown, SIGHUP when its
// terminal goes, SIGINT from Ctrl+C there), taken in the event loop: the handler itself only writes the
// signal's number to a pipe, the one thing it may safely do, and the loop reads it and calls `ending`.
// One at a time; the signals get their earlier handling back when it goes. Where the loop does not take
// a signal up within a few seconds (its thread held in a wait), or `ending` has not ended the process a
// few seconds after that (or after it last told that it advances), the process ends by the signal all
// the same.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    using Ending = std::function<void(int signal)>;
    explicit TerminationSignals(Ending ending, QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    bool isActive() const { return m_notifier != nullptr; }

    // Told by the ending while it gets further (a copy being written advances): the few seconds after
    // which the process ends all the same count from the last time.
    static void endingAdvances();

    // Ends the process as the signal's own default action does, so that whoever sent it sees it.
    [[noreturn]] static void endBy(int signal);

private:
    void readSignal();

    Ending m_ending;
    QSocketNotifier *m_notifier = nullptr;
    bool m_ended = false;
};
