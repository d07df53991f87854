/*
 * Measures whether reading the device keeps up with the signal it delivers. noteRead stores each
 * read's idle time, duration and signal time in a ring and in running sums, dropping old reads as
 * it goes, while the totals since the start only grow. Pauses gathered by setPaused are taken out
 * of the next read's idle time and then cleared. figures copies the results out, and the tests on
 * PaceFigures work from that copy alone. Reads have to be noted in the order they ran, since each
 * idle time counts from the end of the read before.
 */
#include "acquisition/DevicePace.h"

#include <algorithm>

namespace xscale::acquisition {

namespace {

double seconds(Nanoseconds time) {
    return std::chrono::duration<double>(time).count();
}

template <typename Read> Nanoseconds wall(const Read& read) {
    return read.idleBefore + read.took;
}

double share(Nanoseconds part, Nanoseconds whole) {
    return whole > Nanoseconds(0) ? seconds(part) / seconds(whole) : 0.0;
}

// The signal time of `entries` interleaved entries.
Nanoseconds signalOf(int64_t entries, int32_t channels, int32_t sampleRate) {
    if (channels <= 0 || sampleRate <= 0 || entries <= 0) {
        return Nanoseconds(0);
    }
    // The product fits 64 bits for any 32-bit entry count. 4000 entries of 4 channels at 1000
    // samples a second give 1 s.
    return Nanoseconds(entries * 1'000'000'000 / (int64_t{channels} * sampleRate));
}

} // namespace

double PaceFigures::readsPerSecond() const {
    return recentWall > Nanoseconds(0) ? static_cast<double>(recentReads) / seconds(recentWall) : 0.0;
}

double PaceFigures::deliveringShare() const {
    return share(recentSignal, recentWall);
}

double PaceFigures::idleShare() const {
    return share(recentIdle, recentWall);
}

bool PaceFigures::slow() const {
    // Ten reads that delivered 1 s of signal may take 1.25 s + 10 * 5 ms = 1.30 s together.
    const double allowed = seconds(recentSignal) * (1.0 + kSlowShare) + seconds(kSlowAllowance) * recentReads;
    return recentReads > 0 && seconds(recentRead) > allowed;
}

bool PaceFigures::idle() const {
    return lastSignal > Nanoseconds(0) && idleShare() > kIdleShare && deliveringShare() < 1.0 - kIdleShare;
}

void DevicePace::noteRead(Nanoseconds from, Nanoseconds to, const BlockArrival& read, int32_t channels,
                          int32_t sampleRate) {
    // Ends a pause still open, so that its time is in paused_ before the idle time is worked out.
    // Last end at 100 ms, paused from 120 to 170, read from 180: 30 ms idle.
    setPaused(false, from);
    lastIdle_.reset();
    if (lastEnd_) {
        lastIdle_ = std::max(from - *lastEnd_ - paused_, Nanoseconds(0));
    }
    paused_ = Nanoseconds(0);
    lastEnd_ = to;

    const int64_t came = int64_t{read.requested} - read.notDelivered;
    // In a full ring the slot written below is the oldest read's, which must leave the sums before
    // it is overwritten.
    if (kept_ == kRecentReads) {
        drop();
    }
    const Read added{lastIdle_.value_or(Nanoseconds(0)), std::max(to - from, Nanoseconds(0)),
                     signalOf(came, channels, sampleRate)};
    recent_[(first_ + kept_) % kRecentReads] = added;
    ++kept_;
    sums_.idleBefore += added.idleBefore;
    sums_.took += added.took;
    sums_.signal += added.signal;
    // With reads of 0.9 s each, three are kept: without the oldest, they would cover only 1.8 s.
    while (kept_ > 1 && wall(sums_) - wall(recent_[first_]) >= kRecentSpan) {
        drop();
    }

    ++reads_;
    switch (read.arrival) {
    case Arrival::Whole:
        ++whole_;
        break;
    case Arrival::Partial:
        ++partial_;
        break;
    case Arrival::None:
        ++empty_;
        break;
    }
    countResult(read.result);
}

void DevicePace::drop() {
    const Read& oldest = recent_[first_];
    sums_.idleBefore -= oldest.idleBefore;
    sums_.took -= oldest.took;
    sums_.signal -= oldest.signal;
    first_ = (first_ + 1) % kRecentReads;
    --kept_;
}

void DevicePace::countResult(int32_t code) {
    const auto end = codes_.begin() + static_cast<std::ptrdiff_t>(codeCount_);
    if (const auto counted =
            std::find_if(codes_.begin(), end, [code](const ResultCount& c) { return c.code == code; });
        counted != end) {
        ++counted->reads;
    } else if (codeCount_ < kResultCodesKept) {
        codes_[codeCount_++] = ResultCount{code, 1};
    } else {
        ++otherCodes_;
    }
}

// A repeated call with the same state changes nothing, so a pause counts from its first call.
void DevicePace::setPaused(bool paused, Nanoseconds at) {
    if (paused && !pausedSince_) {
        pausedSince_ = at;
    } else if (!paused && pausedSince_) {
        paused_ += std::max(at - *pausedSince_, Nanoseconds(0));
        pausedSince_.reset();
    }
}

PaceFigures DevicePace::figures() const {
    PaceFigures figures;
    figures.reads = reads_;
    figures.whole = whole_;
    figures.partial = partial_;
    figures.empty = empty_;
    figures.codes = codes_;
    figures.codeCount = codeCount_;
    figures.otherCodes = otherCodes_;
    // Commonest first, equal counts in the order given: an insertion sort, which keeps that order and,
    // unlike std::stable_sort, asks for no memory every tick.
    for (std::size_t i = 1; i < codeCount_; ++i) {
        for (std::size_t j = i; j > 0 && figures.codes[j - 1].reads < figures.codes[j].reads; --j) {
            std::swap(figures.codes[j - 1], figures.codes[j]);
        }
    }
    if (kept_ == 0) {
        return figures;
    }
    // The newest read may have wrapped round: first_ 250 with 10 kept puts it in slot 3.
    const Read& last = recent_[(first_ + kept_ - 1) % kRecentReads];
    figures.lastRead = last.took;
    figures.lastSignal = last.signal;
    figures.lastIdle = lastIdle_;
    figures.recentReads = static_cast<int64_t>(kept_);
    figures.recentRead = sums_.took;
    figures.recentSignal = sums_.signal;
    figures.recentIdle = sums_.idleBefore;
    figures.recentWall = wall(sums_);
    return figures;
}

} // namespace xscale::acquisition
