// The progress line of kavelora-cli's longer verbs, on stderr:  [########            ] 120/600
// It is drawn only when stderr is a terminal, and only once the verb has run for a second, so quick runs
// and scripts that capture stderr never see it. It is redrawn at most ten times a second; whatever the
// verb writes meanwhile goes on a clean line (clearProgressLine), and the line is redrawn after it.
// KAVELORA_PROGRESS_AFTER_MS replaces the second (tests run a quick verb under a terminal with it).
#pragma once

#include <chrono>
#include <string>

namespace kavelora::cli {

class ProgressLine {
public:
    // total: the number of items the verb will do.
    explicit ProgressLine(long total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // One item more is done.
    void step() { show(done_ + 1); }
    // done items of total are done.
    void show(long done);
    // Ends the line for good: erased, so the verb's last words stand alone.
    void finish();

private:
    friend void clearProgressLine();
    void erase();
    std::string text() const;

    using Clock = std::chrono::steady_clock;
    long total_;
    long done_ = 0;
    bool enabled_;
    bool visible_ = false;
    std::size_t width_ = 0;
    Clock::duration delay_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

// Erases the progress line now on screen, if any, and flushes stdout, so that what the caller writes
// next starts at the beginning of a line. Every message of the tool goes through here first.
void clearProgressLine();

}  // namespace kavelora::cli
