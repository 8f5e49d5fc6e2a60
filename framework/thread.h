// Cooperative threads: fibers on the GUI thread that switch only at yields, sleeps and waits.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

// Every thread runs on the GUI thread, on a stack of its own, and gives way only where it
// yields, sleeps or waits (for a dialog, say). Event loops run only on the main stack: a
// waiting thread is suspended and resumed later by the main loop. The main loop itself never
// waits for a thread except through SleepCurrent, which keeps threads and timers running.
class Thread : public QObject {
public:
    enum class ThreadState { Running, Waiting, Suspended, Sleeping, NotRunning };

    explicit Thread(QObject* parent = nullptr);
    // A thread destroyed while it runs loses its stack without unwinding it; let threads end first.
    ~Thread() override;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The Run event's body when no subclass overrides Event_Run.
    std::function<void(Thread&)> RunHandler;
    // Stack size in bytes; anything under the minimum (1 MiB) gets the default.
    std::size_t StackSize = 0;
    int Priority = 5;

    // An exception that leaves the run routine goes to HandleUnhandledException.
    // Starts the thread; it counts as running from now until its run routine returns. It first
    // runs at the main loop's next turn. Does nothing while the thread is running.
    void Run();
    bool IsRunning() const { return state_ != ThreadState::NotRunning; }
    ThreadState State() const { return state_; }

    // The thread whose stack is running, or nullptr on the main stack.
    static Thread* Current();
    // On a thread: suspends it for ms milliseconds while the others and the main loop run.
    // On the main stack: runs the threads, timers and other non-input events for ms
    // milliseconds without delivering user input, so no handler is re-entered by the user.
    static void SleepCurrent(int ms);
    // On a thread: gives way when its time slice is spent. On the main stack: nothing.
    static void YieldCurrent();
    // Threads started and not yet ended.
    static int RunningCount();
    // Makes YieldCurrent the run time's yield hook (done by the first Run too).
    static void InstallYieldHook();

    static constexpr std::size_t kMinimumStackSize = std::size_t{1} << 20;
    static constexpr std::size_t kDefaultStackSize = std::size_t{4} << 20;

protected:
    // The Run event; by default calls RunHandler.
    virtual void Event_Run();

private:
    friend class Waiter;
    struct Fiber;

    static void Entry();
    void Body();
    void SwitchIn();
    void SwitchOut();
    void ScheduleResume(int delayMs);
    void ReleaseStack();

    ThreadState state_ = ThreadState::NotRunning;
    std::unique_ptr<Fiber> fiber_;
    bool resumePending_ = false;
    qint64 sliceStart_ = 0;
};

// Waits, on whichever stack calls Wait, until Wake is called: a thread suspends; the main stack
// runs a nested event loop (all events, as a modal dialog does). Wake may come first.
class Waiter {
public:
    Waiter();
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    void Wake();
    void Wait();
    bool Woken() const { return woken_; }
    // A context for connections that must end with the waiter.
    QObject* Context() { return &context_; }

    // Waits until sender emits signal.
    template <typename Sender, typename Signal>
    static void WaitForSignal(Sender* sender, Signal signal) {
        Waiter waiter;
        QObject::connect(sender, signal, waiter.Context(), [&waiter] { waiter.Wake(); });
        waiter.Wait();
    }

private:
    QObject context_;
    bool woken_ = false;
    QPointer<Thread> thread_;
    class QEventLoop* loop_ = nullptr;
};
