#pragma once
// The trigger's search of a block: the first crossing of a level on one channel, placed between the two
// samples on either side of it, among the crossings at which a view of the given width fits in the block.

#include <cstdint>
#include <optional>

namespace xscale::acquisition {

enum class TriggerEdge { Rising, Falling, Either };

// A crossing counts only once the signal has been `hysteresis` beyond the level on the side it comes
// from, so that noise about the level does not make one. The crossing's instant, in samples from the
// block's first, is where the straight line between the two samples around it meets the level; it must
// leave `position` of a view `viewWidth` samples wide before it and the rest after it, within the samples
// that came.
struct CrossingSearch {
    int32_t channel = 0;
    double level = 0.0;
    double hysteresis = 0.0;
    TriggerEdge edge = TriggerEdge::Rising;
    double viewWidth = 0.0;
    double position = 0.5;
};

// Of volts[k * channels + channel], k = 0 .. samples - 1: the first crossing's instant, or none. One sample
// after another, as plainly as the rule reads: the conversion's own search is held against it.
std::optional<double> findCrossing(const double* volts, int32_t channels, int32_t samples,
                                   const CrossingSearch& search);

// The same search made on the conversion's way through a block, a stretch at a time while the stretch's
// volts are at hand: each feed looks through the samples before `upTo` that it has not looked at, and
// none once the crossing is found or could no longer fit. A run of samples that arm nothing and cross
// nothing costs a load and a compare each.
class CrossingScan {
public:
    // For a block of `samples` a channel; the view's room after the crossing is counted from its end.
    CrossingScan(const CrossingSearch& search, int32_t channels, int32_t samples);
    void feed(const double* volts, int32_t upTo);
    // The crossing found among the first `came` samples, where the view fits within them.
    std::optional<double> found(int32_t came) const;

private:
    // The first k in [from, to) where volts at k compare as `Before` with `level`, else `to`.
    template <typename Before>
    int32_t firstWhere(const double* volts, int32_t from, int32_t to, double level) const;
    void feedOneEdge(const double* volts, int32_t upTo, bool rising);
    void feedEither(const double* volts, int32_t upTo);

    CrossingSearch search_;
    int32_t channels_;
    double earliest_;
    double latest_;
    bool usable_;
    int32_t next_ = 0;
    bool armedBelow_ = false;
    bool armedAbove_ = false;
    bool done_ = false;
    std::optional<double> found_;
};

} // namespace xscale::acquisition
