#pragma once
// A one-line progress display on stderr: "12/1000 files, 85.3 MB/s",
// redrawn in place. When disabled it prints nothing at all.

#include <chrono>
#include <cstddef>
#include <cstdint>

class ProgressLine {
public:
    ProgressLine(std::size_t total, bool enabled);

    // Redraws the line, at most ten times a second.
    void Update(std::size_t done, std::uint64_t bytes);
    // Removes the line, so that a message can take its place; the next
    // Update draws it again.
    void Clear();
    // Draws the final count and ends the line.
    void Finish();

private:
    void Draw();

    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    bool enabled_;
    std::size_t done_ = 0;
    std::uint64_t bytes_ = 0;
    bool shown_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
};
