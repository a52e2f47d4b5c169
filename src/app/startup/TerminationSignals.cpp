#include "app/startup/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// Read end, write end; -1 while no instance listens.
int s_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> s_previous{};

// The main thread can be held where its loop does not run (waiting for a save whose package another
// process holds): the signal is then never read. A thread of its own, woken by the handler, ends the
// process by the signal when the loop has not taken it up within this long.
constexpr std::chrono::milliseconds kUnheard{5000};
// Taken up, the ending writes the copies within bounds of its own, well inside this since it last
// advanced (a copy written slowly keeps it going); it cuts off a step that no bound reaches (a call on a
// file system that stopped answering, made on the main thread).
constexpr std::chrono::milliseconds kEnding{9000};
sem_t s_signalled;
std::atomic<int> s_pendingSignal{0};
std::atomic<bool> s_listening{false};
std::atomic<bool> s_takenUp{false};
// The ending handed back (only where it does not end the process itself).
std::atomic<bool> s_endingReturned{false};
// When the ending last told that it advances, on the steady clock.
std::atomic<std::chrono::steady_clock::rep> s_endingAdvancedAt{0};

// Sleeps in short steps until `done` holds or `bound` has passed since `start`; whether it held.
template<typename Done>
bool waitUntil(std::chrono::steady_clock::time_point start, std::chrono::milliseconds bound, Done done)
{
    while (!done()) {
        if (std::chrono::steady_clock::now() - start >= bound)
            return false;
        ::usleep(20'000);
    }
    return true;
}

void watchForUnheardSignals()
{
    static const bool started = [] {
        if (::sem_init(&s_signalled, 0, 0) != 0)
            return false;
        std::thread([] {
            for (;;) {
                if (::sem_wait(&s_signalled) != 0)
                    continue; // interrupted
                const auto came = std::chrono::steady_clock::now();
                const int signal = s_pendingSignal.load();
                if (!waitUntil(came, kUnheard, [] { return s_takenUp.load(); }) && s_listening)
                    TerminationSignals::endBy(signal);
                const auto ended = [] { return s_endingReturned || !s_listening; };
                for (auto since = came; !waitUntil(since, kEnding, ended);) {
                    const auto advanced = std::chrono::steady_clock::time_point(
                        std::chrono::steady_clock::duration(s_endingAdvancedAt.load()));
                    if (advanced <= since)
                        TerminationSignals::endBy(signal);
                    since = advanced;
                }
            }
        }).detach();
        return true;
    }();
    Q_UNUSED(started);
}

extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal the loop has yet to read: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &number, 1);
    int none = 0;
    if (s_pendingSignal.compare_exchange_strong(none, signal))
        ::sem_post(&s_signalled);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(Ending ending, QObject *parent) : QObject(parent), m_ending(std::move(ending))
{
    if (s_pipe[0] >= 0 || ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (s_pipe[0] < 0)
            s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    watchForUnheardSignals();
    s_pendingSignal = 0;
    s_takenUp = false;
    s_endingReturned = false;
    s_listening = true;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &s_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &s_previous[i], nullptr);
    s_listening = false;
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    if (::read(s_pipe[0], &number, 1) != 1)
        return;
    // A second signal while the first is being ended (the copies are written meanwhile) adds nothing.
    if (m_ended)
        return;
    m_ended = true;
    s_takenUp = true;
    if (m_ending)
        m_ending(number);
    s_endingReturned = true;
}

void TerminationSignals::endingAdvances()
{
    s_endingAdvancedAt = std::chrono::steady_clock::now().time_since_epoch().count();
}

void TerminationSignals::endBy(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    // A signal whose default action does not end the process (none of ours): end all the same.
    std::_Exit(128 + signal);
}
