/*
 * A ProgressLine draws itself on stderr through show, which clamps the count and throttles
 * redraws, while the file-level active pointer lets clearProgressLine erase whichever line is
 * enabled. finish, also run by the destructor, erases the line and clears active, so a line that
 * is disabled from the start is never registered.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kavelora::cli {

namespace {

constexpr int Cells = 40;
constexpr auto RedrawEvery = std::chrono::milliseconds(100);

// The line now on screen; one verb runs at a time.
ProgressLine* active = nullptr;

std::chrono::milliseconds delayBeforeShowing() {
    const char* env = std::getenv("KAVELORA_PROGRESS_AFTER_MS");
    if (env != nullptr && *env != '\0') {
        char* end = nullptr;
        const long ms = std::strtol(env, &end, 10);
        // The variable counts only when all of it parses as a base-10 number that is not negative:
        // "0" shows the line at once, while "50ms" or "-1" fall back to 1000.
        if (*end == '\0' && ms >= 0) return std::chrono::milliseconds(ms);
    }
    return std::chrono::milliseconds(1000);
}

}  // namespace

ProgressLine::ProgressLine(long total)
    : total_(total), enabled_(total > 0 && ::isatty(STDERR_FILENO) == 1), delay_(delayBeforeShowing()),
      start_(Clock::now()) {
    if (enabled_) active = this;
}

ProgressLine::~ProgressLine() { finish(); }

std::string ProgressLine::text() const {
    // Example: 120 of 600 done fills 120*40/600 = 8 cells, leaving 32 blanks.
    const long filled = total_ > 0 ? done_ * Cells / total_ : 0;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(Cells - filled), ' ') + "] " + std::to_string(done_) + "/" +
           std::to_string(total_);
}

void ProgressLine::show(long done) {
    done_ = done < 0 ? 0 : done > total_ ? total_ : done;
    if (!enabled_) return;
    const auto now = Clock::now();
    if (now - start_ < delay_) return;
    // A count that has reached total_ is drawn even within 100 ms of the last draw.
    if (visible_ && now - lastDraw_ < RedrawEvery && done_ != total_) return;
    const std::string line = text();
    std::fflush(stdout);
    // Back to the line's start, the new text, and blanks over what a longer earlier text left.
    std::string out = "\r" + line;
    if (line.size() < width_) out += std::string(width_ - line.size(), ' ');
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    // width_ only grows, so erase blanks out the widest text ever drawn.
    width_ = line.size() > width_ ? line.size() : width_;
    visible_ = true;
    lastDraw_ = now;
}

void ProgressLine::erase() {
    if (!visible_) return;
    std::fputs(("\r" + std::string(width_, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    visible_ = false;
}

void ProgressLine::finish() {
    if (!enabled_) return;
    erase();
    enabled_ = false;
    if (active == this) active = nullptr;
}

void clearProgressLine() {
    std::fflush(stdout);
    if (active != nullptr) active->erase();
}

}  // namespace kavelora::cli
