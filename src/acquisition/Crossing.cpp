/*
 * Finds where one channel of an interleaved block crosses a level, in two forms that follow the
 * same rule: findCrossing walks a whole block in one call, while CrossingScan is fed a growing
 * part of it and keeps its place and arming between calls. Both wait for a sample lying the
 * hysteresis beyond the level, then for the crossing, whose instant is interpolated between
 * neighbouring samples. A feed hands over to feedOneEdge or feedEither, which advance next_, and
 * found checks the result against the samples that came.
 */
#include "acquisition/Crossing.h"

#include <cmath>
#include <cstddef>
#include <functional>

namespace xscale::acquisition {

std::optional<double> findCrossing(const double* volts, int32_t channels, int32_t samples,
                                   const CrossingSearch& search) {
    // The negated comparisons also refuse NaN, which would pass a plain hysteresis < 0 test.
    if (volts == nullptr || search.channel < 0 || search.channel >= channels || samples < 2 ||
        !std::isfinite(search.level) || !(search.hysteresis >= 0) || !(search.viewWidth > 0)) {
        return std::nullopt;
    }
    // With 1000 samples, a view 200 wide and position 0.25, the instant must lie from 50 to 850:
    // 50 samples of view before it and 150 after.
    const double earliest = search.position * search.viewWidth;
    const double latest = samples - (1 - search.position) * search.viewWidth;
    const bool rising = search.edge != TriggerEdge::Falling;
    const bool falling = search.edge != TriggerEdge::Rising;
    const double* v = volts + search.channel;
    const auto at = [v, channels](int32_t k) { return v[static_cast<std::ptrdiff_t>(k) * channels]; };
    bool armedBelow = false;
    bool armedAbove = false;
    for (int32_t k = 0; k < samples; ++k) {
        const double now = at(k);
        std::optional<double> instant;
        // Arming happens at the end of a step, so an armed flag means k is at least 1 and at(k -
        // 1) exists.
        if (rising && armedBelow && now >= search.level && at(k - 1) < search.level) {
            // With level 0, a sample of -1 at 9 and one of 3 at 10 give 9 + 1/4 = 9.25.
            instant = (k - 1) + (search.level - at(k - 1)) / (now - at(k - 1));
            armedBelow = false;
        } else if (falling && armedAbove && now <= search.level && at(k - 1) > search.level) {
            instant = (k - 1) + (at(k - 1) - search.level) / (at(k - 1) - now);
            armedAbove = false;
        }
        if (instant) {
            // Instants only grow with k, so once one is too late no later one can fit. One that is
            // too early is passed over, but it has used up its arming.
            if (*instant > latest) {
                return std::nullopt;
            }
            if (*instant >= earliest) {
                return instant;
            }
        }
        // Armed only after the crossing test, so that one sample cannot both arm an edge and
        // complete it.
        armedBelow = armedBelow || now <= search.level - search.hysteresis;
        armedAbove = armedAbove || now >= search.level + search.hysteresis;
    }
    return std::nullopt;
}

CrossingScan::CrossingScan(const CrossingSearch& search, int32_t channels, int32_t samples)
    : search_(search), channels_(channels), earliest_(search.position * search.viewWidth),
      latest_(samples - (1 - search.position) * search.viewWidth),
      usable_(search.channel >= 0 && search.channel < channels && std::isfinite(search.level) &&
              search.hysteresis >= 0 && search.viewWidth > 0) {}

template <typename Before>
int32_t CrossingScan::firstWhere(const double* volts, int32_t from, int32_t to, double level) const {
    const double* v = volts + search_.channel;
    const std::ptrdiff_t step = channels_;
    const Before before;
    int32_t k = from;
    // Four at a time with one branch, the compares not short-circuited, while none is found.
    for (; k + 4 <= to; k += 4) {
        const double* at = v + k * step;
        if (static_cast<int>(before(at[0], level)) | static_cast<int>(before(at[step], level)) |
            static_cast<int>(before(at[2 * step], level)) | static_cast<int>(before(at[3 * step], level))) {
            break;
        }
    }
    // Finds the exact sample within the four that stopped the loop above, or goes through the up
    // to three left over before `to`.
    while (k < to && !before(v[k * step], level)) {
        ++k;
    }
    return k;
}

// Armed, the next sample on the level's far side crosses between it and the one before, which lay on
// the near side since the arming (or, without hysteresis, at the level, which is no crossing).
void CrossingScan::feedOneEdge(const double* volts, int32_t upTo, bool rising) {
    const double* v = volts + search_.channel;
    const std::ptrdiff_t step = channels_;
    const double arming = rising ? search_.level - search_.hysteresis : search_.level + search_.hysteresis;
    // A reference to the member, so the arming carries over into the next feed.
    bool& armed = rising ? armedBelow_ : armedAbove_;
    while (next_ < upTo && !done_) {
        if (!armed) {
            const int32_t at = rising ? firstWhere<std::less_equal<double>>(volts, next_, upTo, arming)
                                      : firstWhere<std::greater_equal<double>>(volts, next_, upTo, arming);
            armed = at < upTo;
            // Steps past the arming sample, so the crossing search below starts at 1 or later and
            // at - 1 is a valid index.
            next_ = at + (armed ? 1 : 0);
            continue;
        }
        const int32_t at = rising ? firstWhere<std::greater_equal<double>>(volts, next_, upTo, search_.level)
                                  : firstWhere<std::less_equal<double>>(volts, next_, upTo, search_.level);
        if (at == upTo) {
            next_ = upTo;
            break;
        }
        // This sample may belong to an earlier feed, so volts must point to the block's start
        // every time, with the earlier samples still in place.
        const double before = v[(at - 1) * step];
        const double after = v[at * step];
        if (rising ? !(before < search_.level) : !(before > search_.level)) {
            // Armed at the level itself (no hysteresis): no crossing until the signal has left it.
            next_ = at + 1;
            continue;
        }
        // One formula serves both edges: falling from 3 to -1 through level 0, both differences
        // are negative and give -3 / -4 = 0.75.
        const double instant = (at - 1) + (search_.level - before) / (after - before);
        armed = false;
        next_ = at + 1;
        // Too late an instant ends the search with found_ still empty.
        done_ = instant > latest_;
        if (!done_ && instant >= earliest_) {
            found_ = instant;
            done_ = true;
        }
    }
}

// Either edge: the rule's own step, sample by sample, since each sample may arm one side or cross.
void CrossingScan::feedEither(const double* volts, int32_t upTo) {
    const double* v = volts + search_.channel;
    const std::ptrdiff_t step = channels_;
    // Both sides may be armed at once; a crossing disarms its own side only. The order of test,
    // then arming, is that of findCrossing and must stay so for the two to agree.
    for (; next_ < upTo && !done_; ++next_) {
        const int32_t k = next_;
        const double now = v[k * step];
        std::optional<double> instant;
        if (armedBelow_ && now >= search_.level && v[(k - 1) * step] < search_.level) {
            instant = (k - 1) + (search_.level - v[(k - 1) * step]) / (now - v[(k - 1) * step]);
            armedBelow_ = false;
        } else if (armedAbove_ && now <= search_.level && v[(k - 1) * step] > search_.level) {
            instant = (k - 1) + (v[(k - 1) * step] - search_.level) / (v[(k - 1) * step] - now);
            armedAbove_ = false;
        }
        if (instant && *instant > latest_) {
            done_ = true;
        } else if (instant && *instant >= earliest_) {
            found_ = instant;
            done_ = true;
        }
        armedBelow_ = armedBelow_ || now <= search_.level - search_.hysteresis;
        armedAbove_ = armedAbove_ || now >= search_.level + search_.hysteresis;
    }
}

void CrossingScan::feed(const double* volts, int32_t upTo) {
    if (!usable_ || done_ || volts == nullptr) {
        return;
    }
    switch (search_.edge) {
    case TriggerEdge::Rising:
        feedOneEdge(volts, upTo, true);
        return;
    case TriggerEdge::Falling:
        feedOneEdge(volts, upTo, false);
        return;
    case TriggerEdge::Either:
        feedEither(volts, upTo);
        return;
    }
}

std::optional<double> CrossingScan::found(int32_t came) const {
    // latest_ was reckoned from the whole block, but fewer samples may have come. For 1000
    // samples, a view 200 wide and position 0.5, a crossing at 850 passes the scan's limit of 900,
    // yet is refused here if only 940 came, since 940 - 100 = 840.
    if (found_ && *found_ <= came - (1 - search_.position) * search_.viewWidth) {
        return found_;
    }
    return std::nullopt;
}

} // namespace xscale::acquisition
