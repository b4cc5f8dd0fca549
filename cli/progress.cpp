/*
 * Turns a job's counters and the steady clock into status text. tick and finish both build their
 * text with line and pass it to show, which redraws or appends depending on whether the stream is
 * a terminal. tick drops calls that come too soon after the last shown text, while finish prints
 * whenever quiet is off.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>

namespace corvida::cli {
namespace {

std::string spokenDuration(double seconds) {
    char text[32];
    // Rounding comes before the choice of format, so 59.6 becomes 60 and reads "1 min 00 sec", not
    // "60 sec".
    const long s = static_cast<long>(seconds + 0.5);
    if (s < 60)
        std::snprintf(text, sizeof text, "%ld sec", s);
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%ld min %02ld sec", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
    return text;
}

} // namespace

Progress::Progress(std::FILE* stream, std::string verb, bool quiet)
    : stream_(stream), verb_(std::move(verb)), quiet_(quiet),
      terminal_(isatty(fileno(stream)) == 1), start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {}

std::string Progress::line(const std::string& verb, double seconds, uint32_t done, uint32_t total,
                           bool withTimeLeft, uint64_t unit, uint64_t exactTotal) {
    uint64_t shownTotal = uint64_t{total} * unit, shownDone = uint64_t{done} * unit;
    // With unit 1000 and exactTotal 2500, three of three steps would read 3000/3000; this makes it
    // 2500/2500.
    if (unit > 1 && exactTotal != 0) {
        shownTotal = exactTotal;
        shownDone = std::min(shownDone, exactTotal);
    }
    const double rate = seconds > 0 ? double(done) * double(unit) / seconds : 0.0;
    const double percent = total > 0 ? 100.0 * done / total : 100.0;
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s %ld sec  %" PRIu64 "/%" PRIu64 "  %.1f%%  %.1f configurations/sec",
                  verb.c_str(), static_cast<long>(seconds), shownDone, shownTotal, percent, rate);
    std::string shown = text;
    if (withTimeLeft) {
        // A zero rate would divide by zero, and done above total would wrap the unsigned
        // subtraction to a huge remaining time.
        if (rate > 0 && total >= done)
            shown += "  " + spokenDuration(double(total - done) * double(unit) / rate) + " left";
        else
            shown += "  time left unknown";
    }
    return shown;
}

void Progress::show(const std::string& text, bool final) {
    if (terminal_) {
        // Back to the line's start, the text, then clear what a longer earlier text left.
        std::fprintf(stream_, "\r%s\033[K%s", text.c_str(), final ? "\n" : "");
    } else {
        std::fprintf(stream_, "%s\n", text.c_str());
    }
    std::fflush(stream_);
}

void Progress::tick(uint32_t done, uint32_t total) {
    if (quiet_) return;
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const double seconds = duration_cast<duration<double>>(now - start_).count();
    if (terminal_) {
        if (now - lastShown_ < milliseconds(200)) return;
        lastShown_ = now;
    } else {
        // Whole seconds are compared, so the first line comes at one second, and a gap of several
        // seconds gives one line, not a burst.
        const long whole = static_cast<long>(seconds);
        if (whole <= secondsShown_) return;
        secondsShown_ = whole;
    }
    show(line(verb_, seconds, done, total, true, unit_, exactTotal_), false);
}

void Progress::finish(uint32_t done, uint32_t total, bool stopped) {
    if (quiet_) return;
    using namespace std::chrono;
    const double seconds = duration_cast<duration<double>>(steady_clock::now() - start_).count();
    show(line(stopped ? "Stopped!" : "Done!", seconds, done, total, false, unit_, exactTotal_),
         true);
}

} // namespace corvida::cli
