#include "InterruptCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The handler may only read memory that nobody frees or moves under it:
// fixed slots, each with a state that is changed by compare-and-swap.
enum SlotState : int { Free, Filling, Registered, Removing };

constexpr std::size_t kSlots = 256; // more than the threads that write at once

struct Slot {
    std::atomic<int> state{Free};
    char name[PATH_MAX]{};
};

// All zeros, so the table is set up before the program starts and costs no
// page until a slot is used: filled in at start-up it would touch a megabyte.
constinit std::array<Slot, kSlots> slots{};
constinit std::atomic<int> deferrals{0};
constinit std::atomic<int> pendingSignal{0};

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: atomics, unlink, sigaction and raise only.
void removeRegisteredFiles() {
    for (Slot& slot : slots) {
        int expected = Registered;
        if (slot.state.compare_exchange_strong(expected, Removing))
            ::unlink(slot.name);
    }
}

// Removes the files, then lets the signal end the program as it would have
// without us. Raised inside the handler, the signal waits until it returns.
void endBySignal(int signal) {
    removeRegisteredFiles();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

void onInterrupt(int signal) {
    int savedErrno = errno;
    pendingSignal.store(signal);
    if (deferrals.load() == 0)
        endBySignal(signal);
    errno = savedErrno;
}

} // namespace

void RemoveTempFilesOnInterrupt() {
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART; // a deferred signal must not fail other threads' calls
        ::sigaction(signal, &action, nullptr);
    }
}

TempFileRegistration::TempFileRegistration(const std::string& name) {
    if (name.size() >= PATH_MAX)
        return;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].state.store(Registered);
        slot_ = static_cast<int>(i);
        return;
    }
}

TempFileRegistration::TempFileRegistration(TempFileRegistration&& other) noexcept
    : slot_(other.slot_) {
    other.slot_ = -1;
}

TempFileRegistration& TempFileRegistration::operator=(TempFileRegistration&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void TempFileRegistration::Release() {
    if (slot_ < 0)
        return;
    int expected = Registered;
    // When the handler has taken the slot the program is ending: leave it.
    slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(expected, Free);
    slot_ = -1;
}

InterruptDeferral::InterruptDeferral() {
    deferrals.fetch_add(1);
}

InterruptDeferral::~InterruptDeferral() {
    if (deferrals.fetch_sub(1) == 1)
        if (int signal = pendingSignal.load(); signal != 0)
            endBySignal(signal);
}
