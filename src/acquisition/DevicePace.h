#pragma once
// Whether the device keeps its pace: each read's time on the steady clock against the signal it delivered,
// the time the device stands idle between reads, and what the reads delivered since the program started.
// Everything kept is fixed in size, so that it stays the same however long the program runs and whatever
// the driver answers.

#include "acquisition/Block.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace xscale::acquisition {

using Nanoseconds = std::chrono::nanoseconds;

// The recent figures are over the last reads that make up this much wall time (at least the last read):
// long enough that one late read among sixty on time does not count as falling behind, short enough that
// the line goes soon after the pace is back.
inline constexpr Nanoseconds kRecentSpan = std::chrono::seconds(2);
// The device falls behind when its recent reads took longer than their signal by more than a quarter of it
// and 5 ms a read (a device short of a fifth of its rate; USB and the driver's buffering take a few ms),
inline constexpr double kSlowShare = 0.25;
inline constexpr Nanoseconds kSlowAllowance = std::chrono::milliseconds(5);
// or when it stood idle between them for more than a quarter of the time, and so delivered signal for less
// than three quarters of it: a quarter of the signal never read. At the start-up block it stands idle about
// 2 % of the time. A driver that hands over more signal than the time it stood idle leaves out (from a
// buffer of its own) loses none; and while the last read delivered nothing, the block's notice says so.
inline constexpr double kIdleShare = 0.25;
// QZT_DataIn's answers: the first codes it gives are counted apart, any after them together.
inline constexpr std::size_t kResultCodesKept = 8;
// The recent reads kept: at most 100 a second, the window's timer's 10 ms apart, cover the recent span.
inline constexpr std::size_t kRecentReads = 256;

struct ResultCount {
    int32_t code = 0;
    int64_t reads = 0;

    friend bool operator==(const ResultCount&, const ResultCount&) = default;
};

struct PaceFigures {
    // Since the program started.
    int64_t reads = 0;
    int64_t whole = 0;
    int64_t partial = 0; // some whole samples of every channel, not all
    int64_t empty = 0;   // no sample behind the lead-in
    // The codes QZT_DataIn gave that are counted apart, the commonest first (of equal counts, the first
    // given first), and the reads that gave any other.
    std::array<ResultCount, kResultCodesKept> codes{};
    std::size_t codeCount = 0;
    int64_t otherCodes = 0;

    // The last read: its time and the signal time of the entries it delivered, lead-in included; and the
    // time the device stood idle before it since the read before, none for the first.
    Nanoseconds lastRead{};
    Nanoseconds lastSignal{};
    std::optional<Nanoseconds> lastIdle;

    // The recent reads (kRecentSpan): how many, the wall time they cover (each one's idle time before it
    // included, time held or in a box left out), and of it the time reading, the signal delivered and
    // the time idle.
    int64_t recentReads = 0;
    Nanoseconds recentWall{};
    Nanoseconds recentRead{};
    Nanoseconds recentSignal{};
    Nanoseconds recentIdle{};

    double readsPerSecond() const;
    // Of the recent wall time; above 1 when a driver hands over signal faster than it is taken.
    double deliveringShare() const;
    double idleShare() const;
    // The recent reads took longer than their signal by more than kSlowShare of it and kSlowAllowance each.
    bool slow() const;
    // The last read delivered signal, and the device stood idle for more than kIdleShare of the recent wall
    // time, what signal it delivered covering less than the rest.
    bool idle() const;
    bool behind() const { return slow() || idle(); }
};

class DevicePace {
public:
    // A read that ran from `from` to `to` on the steady clock and delivered `read`, of `channels` channels
    // at `sampleRate` samples a second each.
    void noteRead(Nanoseconds from, Nanoseconds to, const BlockArrival& read, int32_t channels,
                  int32_t sampleRate);
    // While paused (a box is up, or the display held) no read is due: that time is not idle time.
    void setPaused(bool paused, Nanoseconds at);

    PaceFigures figures() const;

private:
    void drop();
    void countResult(int32_t code);

    struct Read {
        Nanoseconds idleBefore{};
        Nanoseconds took{};
        Nanoseconds signal{};
    };
    // The recent reads, oldest first from `first_`, and their sums: each read adds itself and drops the
    // oldest while the others still make up the recent span, so that no read looks back through them all.
    std::array<Read, kRecentReads> recent_{};
    std::size_t first_ = 0;
    std::size_t kept_ = 0;
    Read sums_{};
    std::optional<Nanoseconds> lastEnd_;
    std::optional<Nanoseconds> lastIdle_;
    // Paused since the last read ended.
    Nanoseconds paused_{};
    std::optional<Nanoseconds> pausedSince_;

    int64_t reads_ = 0;
    int64_t whole_ = 0;
    int64_t partial_ = 0;
    int64_t empty_ = 0;
    std::array<ResultCount, kResultCodesKept> codes_{}; // in the order first given
    std::size_t codeCount_ = 0;
    int64_t otherCodes_ = 0;
};

} // namespace xscale::acquisition
