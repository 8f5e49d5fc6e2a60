// The stop signals' self-pipe.
#include "framework/stop_signals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "runtime/stop_signal_handlers.h"

namespace StopSignals {

namespace {

// -1 marks an end as closed; Remove closes only the ends that are open and resets both to -1.
int pipeEnds[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;

void Handle(int signal) {
    // The handler can interrupt code in the middle of reading errno, so it puts errno back after
    // its write.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Install(std::function<void()> onStop) {
    // Remove first, so that a second Install does not leak the old pipe, notifier or handlers.
    Remove();
    // Non-blocking keeps the handler from ever blocking on a full pipe and lets the read loop stop
    // once the pipe is empty; close-on-exec keeps the ends out of started programs.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onStop = std::move(onStop)] {
        char bytes[16];
        // Drains everything queued, so the notifier does not fire again for bytes already taken.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        if (onStop) onStop();
    });
    // Handlers go in last, once the pipe they write to and its notifier exist.
    CatchStopSignals(Handle);
}

void Remove() {
    // The handlers go before the pipe they write to.
    ReleaseStopSignals();
    delete notifier;
    notifier = nullptr;
    for (int& end : pipeEnds) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

}  // namespace StopSignals
