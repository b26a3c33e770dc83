/*
 * Draws a file count and the mean speed on stderr, each redraw wiping the one before. Update
 * stores the counts but draws only when the interval has passed or no line is shown, so Finish
 * draws once more to show the last counts.
 */
#include "ProgressLine.h"

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

} // namespace

ProgressLine::ProgressLine(std::size_t total, bool enabled) : total_(total), enabled_(enabled) {}

void ProgressLine::Update(std::size_t done, std::uint64_t bytes) {
    done_ = done;
    bytes_ = bytes;
    if (enabled_ && (!shown_ || Clock::now() - lastDrawn_ >= kRedrawInterval))
        Draw();
}

void ProgressLine::Clear() {
    if (enabled_ && shown_) {
        std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
}

void ProgressLine::Finish() {
    if (!enabled_)
        return;
    Draw();
    std::fputc('\n', stderr);
    shown_ = false;
}

void ProgressLine::Draw() {
    lastDrawn_ = Clock::now();
    double seconds = std::chrono::duration<double>(lastDrawn_ - start_).count();
    // Decimal megabytes averaged since construction: 50,000,000 bytes in 2 seconds show as 25.0.
    double megabytesPerSecond = seconds > 0 ? bytes_ / seconds / 1e6 : 0;
    std::fprintf(stderr, "\r\033[K%zu/%zu files, %.1f MB/s", done_, total_, megabytesPerSecond);
    std::fflush(stderr);
    shown_ = true;
}
