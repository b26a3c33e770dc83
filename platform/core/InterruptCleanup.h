#pragma once
// What an interruption (SIGINT, SIGTERM, SIGHUP) must not leave behind:
// temporary files that have a name, and a file half overwritten in place.
// The handler removes the registered names and then ends the program by the
// same signal, so the parent sees the usual status (130, 143, 129 in a
// shell). Everything here may be used from several threads at once.

#include <string>

// Installs the handler for the three signals; one that the program was
// started with ignored (nohup) stays ignored. Call once, before threads start.
void RemoveTempFilesOnInterrupt();

// Keeps a temporary file's name registered for removal on interruption while
// it lives. The name is registered only after the file exists, so the handler
// never removes a file that is not ours.
class TempFileRegistration {
public:
    TempFileRegistration() = default;
    explicit TempFileRegistration(const std::string& name);
    ~TempFileRegistration() { Release(); }
    TempFileRegistration(TempFileRegistration&& other) noexcept;
    TempFileRegistration& operator=(TempFileRegistration&& other) noexcept;

    // The file is gone or has its final name: forget it.
    void Release();

private:
    int slot_ = -1; // -1: nothing registered (no name, or every slot taken)
};

// While one of these lives, an interrupting signal waits: the program ends
// when the last one is destroyed. For writes that must not stop halfway,
// such as copying a picture over a file in place.
class InterruptDeferral {
public:
    InterruptDeferral();
    ~InterruptDeferral();
    InterruptDeferral(const InterruptDeferral&) = delete;
    InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};
