/*
 * Keeps the plot's state and changes it through commands that report to the listeners through
 * changed(), synchronously and with bits for what was touched. Reads enter by takeRead, which
 * decides whether the block is shown and swaps buffers with the caller. View commands go through
 * changeView or changeLanes, which compare the coordinates before and after and stay silent when
 * nothing moved. The trigger closes a loop: crossingSearch describes what to look for, the
 * crossing comes back in a read's sums, and placeTriggeredView sets the view around it.
 */
#include "display/PlotState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace xscale::display {

// Hands out the buffer's address, so the result must not be used past the next takeRead, which
// swaps that buffer away. Its length is the samples that came, while converted() gives the block's
// full length along with the sums.
ChannelBlock ShownBlock::drawn() const {
    return ChannelBlock{volts.data(), channelCount, samplesCame()};
}

acquisition::ConvertedBlock ShownBlock::converted() const {
    return acquisition::ConvertedBlock{volts.data(), channelCount, samplesPerChannel, sums};
}

// The block's buffer is allocated once, with the state, as long as the record's.
PlotState::PlotState() : pictured_(view_.shown()) {
    // The initializer above reads view_, which works because view_ is declared before pictured_ in
    // the class; the two must keep that order.
    block_.volts.resize(acquisition::kBufferEntries);
}

// Ids count up and are not given out again, so a stale id passed to stopListening removes nobody
// else.
int PlotState::listen(Listener listener) {
    listeners_.push_back(Listening{nextListener_, std::move(listener)});
    return nextListener_++;
}

void PlotState::stopListening(int id) {
    std::erase_if(listeners_, [id](const Listening& listening) { return listening.id == id; });
}

// Listeners run inside this loop over listeners_, so they must not call listen or stopListening
// from their call: either would change the vector being walked.
void PlotState::changed(PlotChanges changes) {
    // Updated before the listeners run, so that they read the new coordinates. A change without
    // this bit leaves pictured_ on the coordinates of the picture already drawn.
    if (changes & kPictureChanged) {
        pictured_ = view_.shown();
    }
    for (const Listening& listening : listeners_) {
        listening.listener(changes);
    }
}

// Works in one pass and reports once at the end, when block, view, hold and facts agree with each
// other. When it returns false, volts and sums are still the caller's own, unswapped.
bool PlotState::takeRead(const ReadBlock& read, std::vector<double>& volts, acquisition::ChannelSums& sums) {
    PlotChanges changes = 0;
    ReadFacts facts{read.arrival, read.samplesPerChannel, lastRead_.nothingSince};
    const bool came = read.arrival.arrival != acquisition::Arrival::None;
    // Has to be read before the swap below, after which sums holds the previous block's crossing.
    const bool crossed = sums.crossing.has_value();
    bool take = came;
    if (came) {
        facts.nothingSince.reset();
    } else {
        // Keeps the time of the first empty read in a row: empty reads at second 10 and at second
        // 11 both give 10, until a read with samples resets it.
        facts.nothingSince = facts.nothingSince.value_or(read.at);
    }
    // A read that delivered nothing skips this, so the outcome and a running waitingSince stand as
    // they were.
    if (came && trigger_) {
        TriggerFacts triggered{crossed ? TriggerOutcome::Triggered : TriggerOutcome::Untriggered, std::nullopt};
        // Normal and Single refuse a block without a crossing. The first refusal sets waitingSince
        // and later ones keep it; a crossing clears it, as the facts built above carry none.
        if (!crossed && trigger_->mode != TriggerMode::Auto) {
            take = false;
            triggered = {TriggerOutcome::Waiting, triggerFacts_.waitingSince.value_or(read.at)};
        }
        if (triggered.outcome != triggerFacts_.outcome || triggered.waitingSince != triggerFacts_.waitingSince) {
            triggerFacts_ = triggered;
            changes |= kTriggerChanged;
        }
    }
    if (take) {
        // The samples' notice goes with the block: it changes when the new one's counts differ.
        if (sums.atFullScale != block_.sums.atFullScale ||
            sums.beyondFullScale != block_.sums.beyondFullScale) {
            changes |= kNoticesChanged;
        }
        // The buffer handed back is as long as the one taken, so that the next conversion has its room.
        if (block_.volts.size() != volts.size()) {
            block_.volts.assign(volts.size(), 0.0);
        }
        // Exchanges the buffers without copying samples; the caller gets the old block's volts and
        // sums back to write over. The comparison of the full scale counts above needs both sums
        // as they were before this.
        std::swap(block_.volts, volts);
        std::swap(block_.sums, sums);
        block_.channelCount = read.channelCount;
        block_.samplesPerChannel = read.samplesPerChannel;
        block_.readAt = read.at;
        // The colours array has kMaxChannels entries, so a larger count is cut and a negative one
        // copies nothing. Without colours in the read, the previous ones stay.
        const int32_t coloured = std::clamp(read.channelCount, 0, acquisition::kMaxChannels);
        if (read.colours != nullptr) {
            std::copy_n(read.colours, coloured, block_.colours.begin());
        }
        changes |= kPictureChanged;
        if (trigger_) {
            // Must follow the swap, since it places the view by the crossing in block_.sums.
            placeTriggeredView();
            changes |= kViewChanged;
            // A hold already in place is left alone, so that its start time and any span kept in
            // it survive.
            if (crossed && trigger_->mode == TriggerMode::Single && !hold_) {
                hold_ = Hold{read.at, std::nullopt, true};
                changes |= kNoticesChanged;
            }
        }
    }
    // A whole block has no notice, whatever its read answered.
    const bool sameNotice = facts == lastRead_ || (facts.arrival.arrival == acquisition::Arrival::Whole &&
                                                   lastRead_.arrival.arrival == acquisition::Arrival::Whole);
    lastRead_ = facts;
    if (!sameNotice) {
        changes |= kNoticesChanged;
    }
    if (changes != 0) {
        changed(changes);
    }
    return take;
}

// With placed set, a triggered view is put back around its crossing after the change. The
// comparison comes after that, so a change that placing undoes tells no listener.
template <typename Change> void PlotState::changeView(Change&& change, bool placed) {
    const PlotCoordinates before = view_.shown();
    change(view_);
    if (trigger_ && placed) {
        placeTriggeredView();
    }
    if (!(view_.shown() == before)) {
        changed(kPictureChanged | kViewChanged);
    }
}

template <typename Change> void PlotState::changeLanes(Change&& change) {
    std::array<PlotCoordinates, acquisition::kMaxChannels> before;
    std::transform(laneViews_.begin(), laneViews_.end(), before.begin(),
                   [](const PlotView& lane) { return lane.shown(); });
    change();
    const bool moved =
        !std::equal(laneViews_.begin(), laneViews_.end(), before.begin(),
                    [](const PlotView& lane, const PlotCoordinates& was) { return lane.shown() == was; });
    // Lane volts changed while lanes are off are kept but not reported, as the picture doesn't
    // show them.
    if (moved && lanesShown_) {
        changed(kPictureChanged | kViewChanged);
    }
}

double PlotState::widestTriggeredView() const {
    const PlotCoordinates& whole = view_.whole();
    return (whole.right - whole.left) / 2;
}

// Needs trigger_ set; its callers check that. With the crossing at sample 4000, position 0.5 and a
// width of 1000, the left edge is asked for at 4000 - 500 = 3500.
void PlotState::placeTriggeredView() {
    const PlotCoordinates shown = view_.shown();
    const double across = std::min(shown.right - shown.left, widestTriggeredView());
    const std::optional<double> crossing = block_.sums.crossing;
    view_.setTimeSpan(crossing ? *crossing - trigger_->position * across : view_.whole().left, across);
}

// Sends no kPictureChanged: the drawn picture and pictured() stay as they are until the next
// picture. The views take the new block first, because widestTriggeredView reads it.
void PlotState::setWhole(const PlotCoordinates& whole) {
    view_.setWhole(whole);
    for (PlotView& lane : laneViews_) {
        lane.setWhole(whole);
    }
    if (trigger_) {
        // A new span keeps the trigger, with half the new block.
        view_.setTimeSpan(whole.left, widestTriggeredView());
        // On its own this can only narrow the view, so the span is opened to its widest just
        // before.
        placeTriggeredView();
    }
    changed(kViewChanged);
}

// While triggered, only the width of the zoom lasts; changeView then places the left edge by the
// crossing, whatever the anchor.
void PlotState::zoomTime(double anchor, double factor) {
    changeView([&](PlotView& view) { view.zoomTime(anchor, factor); });
}

void PlotState::panTime(double samples) {
    panTimeTo(view_.shown().left + samples);
}

// While triggered, a pan moves the trigger position over the shown block's crossing; over a block shown
// without one, it pans as ever.
void PlotState::panTimeTo(double left) {
    const std::optional<double> crossing = block_.sums.crossing;
    // A left that is not finite must not get into position, because NaN passes through std::clamp
    // unchanged.
    const bool movesPosition = trigger_ && crossing && std::isfinite(left);
    if (movesPosition) {
        const PlotCoordinates shown = view_.shown();
        const double across = shown.right - shown.left;
        // With the crossing at 4000 and a width of 1000, a pan to 3700 gives position 0.3; a pan
        // to 5000 gives -1, held at 0, so the crossing stops at the view's edge.
        trigger_->position = std::clamp((*crossing - left) / across, 0.0, 1.0);
        changed(kTriggerChanged);
    }
    // With the position moved, placing gives the final view. For a triggered view without a
    // crossing, placing is turned off, as it would snap the view back to the block's start.
    changeView([&](PlotView& view) { view.panTimeTo(left); }, movesPosition);
}

// While triggered, the widest view a trigger allows: half the block.
void PlotState::showWholeBlock() {
    changeView([this](PlotView& view) {
        if (trigger_) {
            // The left edge passed here is provisional: changeView places the view again
            // afterwards.
            view.setTimeSpan(view.shown().left, widestTriggeredView());
        } else {
            view.showWholeBlock();
        }
    });
}

void PlotState::zoomVolts(double anchor, double factor) {
    changeView([&](PlotView& view) { view.zoomVolts(anchor, factor); });
}

void PlotState::fitVolts() {
    if (lanesShown_) {
        // All lanes are fitted inside one change, so the listeners hear of it at most once.
        changeLanes([this] {
            const int channels = std::min(block_.channelCount, acquisition::kMaxChannels);
            for (int c = 0; c < channels; ++c) {
                // Every bit but the channel's own: for c = 2, all but bit 2. Joined with hidden_,
                // it measures that channel alone, and only if it is shown.
                const HiddenChannels others = ~(HiddenChannels{1} << c);
                if (const std::optional<VoltsExtent> extent = voltsExtent(block_.drawn(), hidden_ | others)) {
                    laneViews_[static_cast<std::size_t>(c)].fitVolts(extent->lowest, extent->highest);
                }
            }
        });
        return;
    }
    if (const std::optional<VoltsExtent> extent = voltsExtent(block_.drawn(), hidden_)) {
        changeView([&](PlotView& view) { view.fitVolts(extent->lowest, extent->highest); });
    }
}

void PlotState::endVoltsZoom() {
    view_.endVoltsZoom();
    for (PlotView& lane : laneViews_) {
        lane.endVoltsZoom();
    }
    changed(kViewChanged);
}

void PlotState::redrawPicture() {
    changed(kPictureChanged);
}

void PlotState::setChannelShown(int channel, bool shown) {
    if (channel < 0 || channel >= acquisition::kMaxChannels || channelShown(channel) == shown) {
        return;
    }
    // The toggle is right only because the check above returned for a channel already in the
    // wanted state and for one outside the mask's range.
    hidden_ ^= HiddenChannels{1} << channel;
    changed(kPictureChanged | kHiddenChanged);
}

void PlotState::setGridShown(bool shown) {
    if (shown != gridShown_) {
        gridShown_ = shown;
        changed(kPictureChanged);
    }
}

void PlotState::setLanesShown(bool shown) {
    if (shown != lanesShown_) {
        lanesShown_ = shown;
        // The view's bit goes along because channelCoordinates now answers with other volts, even
        // though view_ itself has not moved.
        changed(kPictureChanged | kViewChanged);
    }
}

PlotCoordinates PlotState::channelCoordinates(int channel) const {
    PlotCoordinates shown = view_.shown();
    if (lanesShown_ && channel >= 0 && channel < acquisition::kMaxChannels) {
        const PlotCoordinates lane = laneViews_[static_cast<std::size_t>(channel)].shown();
        shown.top = lane.top;
        shown.bottom = lane.bottom;
    }
    return shown;
}

void PlotState::zoomLaneVolts(int channel, double anchor, double factor) {
    if (channel >= 0 && channel < acquisition::kMaxChannels) {
        changeLanes([&] { laneViews_[static_cast<std::size_t>(channel)].zoomVolts(anchor, factor); });
    }
}

void PlotState::holdSince(WallClock::time_point since) {
    // Replaces any earlier hold whole: a span kept in it is dropped and byTrigger is false again.
    hold_ = Hold{since, std::nullopt};
    changed(kNoticesChanged);
}

void PlotState::keepSpanForResume(HeldSpan span) {
    if (hold_) {
        hold_->span = std::move(span);
        changed(kNoticesChanged);
    }
}

std::optional<HeldSpan> PlotState::resume() {
    if (!hold_) {
        return std::nullopt;
    }
    // The span is moved out before the hold is reset, and the hold ends before the listeners are
    // told, so they already see held() as false.
    std::optional<HeldSpan> span = std::move(hold_->span);
    hold_.reset();
    changed(kNoticesChanged);
    return span;
}

// Settings are brought into range here, whoever gives them. The source goes first, since it
// selects the coordinates that limit the level. Changing a trigger that is on keeps its facts;
// switching it on starts them anew.
void PlotState::setTrigger(const std::optional<Trigger>& trigger) {
    const bool wasOn = trigger_.has_value();
    trigger_ = trigger;
    if (!trigger_) {
        triggerFacts_ = TriggerFacts{};
        changed(kTriggerChanged);
        return;
    }
    trigger_->source = std::clamp(trigger_->source, 0, acquisition::kMaxChannels - 1);
    trigger_->position = std::clamp(trigger_->position, 0.0, 1.0);
    trigger_->hysteresis = std::max(trigger_->hysteresis, 0.0);
    const PlotCoordinates shown = channelCoordinates(trigger_->source);
    // std::clamp needs its lower bound first, and top may lie above or below bottom in volts,
    // hence the min and max.
    trigger_->level = std::clamp(trigger_->level, std::min(shown.top, shown.bottom), std::max(shown.top, shown.bottom));
    if (!wasOn) {
        triggerFacts_ = TriggerFacts{};
    }
    // An empty change, run for the placing that follows it: the view is fitted to the crossing the
    // shown block already has. That block is not searched again, so a new level counts from the
    // next read.
    changeView([](PlotView&) {});
    changed(kTriggerChanged);
}

void PlotState::toggleTrigger() {
    if (trigger_) {
        setTrigger(std::nullopt);
        return;
    }
    Trigger trigger;
    const int32_t channels = std::min(block_.channelCount, acquisition::kMaxChannels);
    // Stops at the last channel even if that is hidden too: with 4 channels and 0 and 1 hidden it
    // gives 2, with all hidden 3. Without channels it stays 0.
    while (trigger.source < channels - 1 && !channelShown(trigger.source)) {
        ++trigger.source;
    }
    // Masks all channels but the source: with 4 channels and source 1, the mask is binary 1101.
    // hidden_ is left out, so the source is measured even when it is hidden.
    if (const auto extent =
            voltsExtent(block_.drawn(), ~(HiddenChannels{1} << trigger.source) & ((HiddenChannels{1} << channels) - 1))) {
        // Halves before adding, so that the sum of two large values can't overflow: -0.2 and 0.6
        // give 0.2.
        trigger.level = extent->lowest / 2 + extent->highest / 2;
    }
    const PlotCoordinates& whole = view_.whole();
    trigger.hysteresis = kTriggerHysteresis * std::abs(whole.top - whole.bottom);
    setTrigger(trigger);
}

void PlotState::setTriggerLevel(double level) {
    if (trigger_ && std::isfinite(level)) {
        // Goes through setTrigger on a copy, so that the level is kept within the volts shown and
        // the view and listeners follow.
        Trigger moved = *trigger_;
        moved.level = level;
        setTrigger(moved);
    }
}

std::optional<acquisition::CrossingSearch> PlotState::crossingSearch() const {
    if (!trigger_) {
        return std::nullopt;
    }
    // Width and position are read at the time of the call, so a zoom or a moved trigger reaches a
    // conversion only if this is asked again before it.
    const PlotCoordinates shown = view_.shown();
    return acquisition::CrossingSearch{trigger_->source,     trigger_->level, trigger_->hysteresis,
                                       trigger_->edge,       shown.right - shown.left, trigger_->position};
}

void PlotState::setChannelsGuessed(const acquisition::ChannelCode& code) {
    channelsGuessed_ = code;
    changed(kNoticesChanged);
}

void PlotState::togglePaceLine() {
    paceLineAsked_ = !paceLineAsked_;
    changed(kPaceChanged);
}

void PlotState::takePace(const acquisition::PaceFigures& figures) {
    // Read before pace_ is overwritten, so that the first figures no longer behind still send
    // kNoticesChanged and the notice can go.
    const bool wasBehind = pace_ && pace_->behind();
    pace_ = figures;
    // Behind, the notice says the figures as they now are.
    const PlotChanges notice = wasBehind || figures.behind() ? PlotChanges{kNoticesChanged} : 0;
    if (paceLineAsked_ || notice != 0) {
        changed(kPaceChanged | notice);
    }
}

void PlotState::setCursor(std::optional<int> column) {
    if (column != cursor_) {
        cursor_ = column;
        changed(kCursorChanged);
    }
}

} // namespace xscale::display
