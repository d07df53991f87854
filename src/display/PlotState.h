#pragma once
// What the plot shows, held once: the block shown, in buffers of its own; the view of it; the hidden
// channels; the hold; the facts that each notice tells; the cursor. The painting, the readout, the corner
// label, the menu, the colour keys, the window's ticks and the accessible description all read it here,
// and the plot's input and the window's handlers change it through its commands. Each command that
// changes something tells every listener what it changed, so that none of them keeps a copy.

#include "acquisition/Block.h"
#include "acquisition/ChannelCode.h"
#include "acquisition/Crossing.h"
#include "acquisition/DevicePace.h"
#include "display/PlotCoordinates.h"
#include "display/PlotView.h"
#include "display/WaveformRenderer.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xscale::display {

using WallClock = std::chrono::system_clock;

// What a change touched, as bits of PlotChanges.
enum PlotChange : unsigned {
    kPictureChanged = 1u << 0, // the picture is to be drawn anew: a block, a view or hidden channels
    kViewChanged = 1u << 1,    // the view, or the whole block's coordinates
    kHiddenChanged = 1u << 2,  // which channels are hidden
    kNoticesChanged = 1u << 3, // what a notice says: the run's, the hold's, the block's or its samples'
    kCursorChanged = 1u << 4,
    kTriggerChanged = 1u << 5, // the trigger's settings or what it made of the last read
    kPaceChanged = 1u << 6,    // the pace's line shown or hidden, or its figures while it or its notice shows
};
using PlotChanges = unsigned;

// The block the plot shows. Its volts are a buffer of its own, swapped with the acquisition's as a block
// is taken: a picture that is kept can never be overwritten by a newer read.
struct ShownBlock {
    std::vector<double> volts;
    acquisition::ChannelSums sums; // sums.samples: the whole samples that came before the first gap
    std::array<acquisition::Colour, acquisition::kMaxChannels> colours{}; // drawn in
    int32_t channelCount = 0;
    int32_t samplesPerChannel = 0;               // the block's own
    std::optional<WallClock::time_point> readAt; // none before the first block

    int32_t samplesCame() const { return sums.samples; }
    // What is drawn and read: the samples that came.
    ChannelBlock drawn() const;
    acquisition::ConvertedBlock converted() const;
};

// A read the window hands over: what it delivered and the block it was asked for.
struct ReadBlock {
    acquisition::BlockArrival arrival;
    int32_t channelCount = 0;
    int32_t samplesPerChannel = 0; // the block's own
    const acquisition::Colour* colours = nullptr;
    WallClock::time_point at;
};

// What the block's notice tells: the last read, and since when reads have delivered no whole sample.
struct ReadFacts {
    acquisition::BlockArrival arrival;
    int32_t samplesPerChannel = 0;
    std::optional<WallClock::time_point> nothingSince;

    friend bool operator==(const ReadFacts&, const ReadFacts&) = default;
};

// A time span applied while the display is held, taken once it goes on: its entries, and as typed.
struct HeldSpan {
    int32_t sampleCount = 0;
    std::string typed; // UTF-8
};

struct Hold {
    WallClock::time_point since;
    std::optional<HeldSpan> span;
    bool byTrigger = false; // a single trigger's block came and holds the display
};

enum class TriggerMode {
    Auto,   // a block without a crossing is shown from its start
    Normal, // such a block is not shown: the last triggered picture stays
    Single, // the first triggered block is shown and the display held
};

// Where the trigger instant lies in the view unless the user moves it: the middle, so that as much of
// the signal is seen before the crossing as after it.
inline constexpr double kTriggerPosition = 0.5;
// The hysteresis, a part of the range typed from top to bottom: beyond the noise of a quiet input,
// well within the swing of any signal drawn large enough to be seen.
inline constexpr double kTriggerHysteresis = 0.01;

// Each block read is searched for a crossing of `level` on channel `source`, and the view placed so that
// its instant lies at `position` of the view's width.
struct Trigger {
    int32_t source = 0;
    double level = 0.0;
    acquisition::TriggerEdge edge = acquisition::TriggerEdge::Rising;
    double hysteresis = 0.0;
    double position = kTriggerPosition;
    TriggerMode mode = TriggerMode::Auto;
};

// What the trigger made of the last read that delivered whole samples.
enum class TriggerOutcome {
    NoBlock,     // none read since it was set
    Triggered,   // shown, its crossing at the trigger position
    Untriggered, // shown from its start, for want of a crossing
    Waiting,     // not shown: the last picture stays
};

struct TriggerFacts {
    TriggerOutcome outcome = TriggerOutcome::NoBlock;
    // Since when the blocks read have had no crossing, while waiting.
    std::optional<WallClock::time_point> waitingSince;
};

class PlotState {
public:
    using Listener = std::function<void(PlotChanges)>;

    PlotState();

    // Each listener hears of every change, with what changed, until it stops listening.
    int listen(Listener listener);
    void stopListening(int id);

    // The block shown. A read that delivered whole samples is taken by swapping `volts` and `sums` with
    // the block's own (the picture and the means then show it); one that delivered none swaps nothing,
    // so the last block stays. Either way the block's notice tells what the read delivered; the samples'
    // notice tells what the shown block's sums count at and past full scale.
    const ShownBlock& block() const { return block_; }
    // With the trigger on, a block without a crossing is shown only in Auto; a triggered one in Single
    // then holds the display. Returns whether the block was taken.
    bool takeRead(const ReadBlock& read, std::vector<double>& volts, acquisition::ChannelSums& sums);

    // The view. The whole block's coordinates change what the next picture spans, not this one; the
    // view's own changes draw the picture anew at once.
    const PlotView& view() const { return view_; }
    // The coordinates the picture was drawn in.
    const PlotCoordinates& pictured() const { return pictured_; }
    void setWhole(const PlotCoordinates& whole);
    void zoomTime(double anchor, double factor);
    void panTime(double samples);
    void panTimeTo(double left);
    void showWholeBlock();
    void zoomVolts(double anchor, double factor);
    // To the lowest and the highest sample of the shown channels; nothing without samples.
    void fitVolts();
    // The range typed again, for the next picture.
    void endVoltsZoom();
    // The block drawn anew in the view as it now is.
    void redrawPicture();

    HiddenChannels hidden() const { return hidden_; }
    bool channelShown(int channel) const { return !channelHidden(hidden_, channel); }
    void setChannelShown(int channel, bool shown);

    // The grid under the lines; lanes: each shown channel in rows of its own, in volts of its own that
    // start as the range typed, its time the view's.
    bool gridShown() const { return gridShown_; }
    void setGridShown(bool shown);
    bool lanesShown() const { return lanesShown_; }
    void setLanesShown(bool shown);
    // What a channel is shown in: the view, with its lane's volts while lanes are shown.
    PlotCoordinates channelCoordinates(int channel) const;
    // As zoomVolts, for one channel's lane alone; while lanes are shown, F fits each lane to its channel.
    void zoomLaneVolts(int channel, double anchor, double factor);

    const std::optional<Hold>& hold() const { return hold_; }
    bool held() const { return hold_.has_value(); }
    void holdSince(WallClock::time_point since);
    // While held: the span to take once the display goes on.
    void keepSpanForResume(HeldSpan span);
    // The hold ends; returns the span kept for this moment, if any.
    std::optional<HeldSpan> resume();

    // The trigger; none while it is off. Set, it shows at most half the block, placed at each block's
    // crossing; its level is kept within the volts shown.
    const std::optional<Trigger>& trigger() const { return trigger_; }
    const TriggerFacts& triggerFacts() const { return triggerFacts_; }
    void setTrigger(const std::optional<Trigger>& trigger);
    // On: the first shown channel, rising, at the middle of its lowest and highest sample, Auto; or off.
    void toggleTrigger();
    void setTriggerLevel(double level);
    // What the next read's conversion is to look for; none while the trigger is off.
    std::optional<acquisition::CrossingSearch> crossingSearch() const;
    // The instant of the shown block's crossing, in samples from its first: time is counted from it.
    double timeOrigin() const { return block_.sums.crossing.value_or(0.0); }

    // For the run's notice: the descriptor did not give the channel count.
    const std::optional<acquisition::ChannelCode>& channelsGuessed() const { return channelsGuessed_; }
    void setChannelsGuessed(const acquisition::ChannelCode& code);
    const ReadFacts& lastRead() const { return lastRead_; }

    // The device's pace as the window hands it over after each read; none before the first. Its line is
    // shown while asked for (P); while the device falls behind, a notice tells it whether asked for or not.
    // Neither asked for nor behind, a read's figures tell no listener, so that nothing is drawn for them.
    const std::optional<acquisition::PaceFigures>& pace() const { return pace_; }
    bool paceLineAsked() const { return paceLineAsked_; }
    void togglePaceLine();
    void takePace(const acquisition::PaceFigures& figures);

    // The device column the cursor reads; none while it is hidden.
    std::optional<int> cursor() const { return cursor_; }
    void setCursor(std::optional<int> column);

private:
    void changed(PlotChanges changes);
    // Runs a change on the view, and draws the picture anew if it changed what is shown.
    template <typename Change> void changeView(Change&& change, bool placed = true);
    // While triggered: the view at most half the block wide, the shown block's crossing at the trigger
    // position (or the view from the block's start without one).
    void placeTriggeredView();
    double widestTriggeredView() const;
    // Runs a change on the lanes' volts, and draws the picture anew if lanes are shown and it changed them.
    template <typename Change> void changeLanes(Change&& change);

    ShownBlock block_;
    PlotView view_;
    PlotCoordinates pictured_;
    HiddenChannels hidden_ = 0;
    std::optional<Hold> hold_;
    std::optional<acquisition::ChannelCode> channelsGuessed_;
    ReadFacts lastRead_;
    std::optional<int> cursor_;
    std::optional<acquisition::PaceFigures> pace_;
    bool paceLineAsked_ = false;
    std::optional<Trigger> trigger_;
    TriggerFacts triggerFacts_;
    bool gridShown_ = false;
    bool lanesShown_ = false;
    std::array<PlotView, acquisition::kMaxChannels> laneViews_; // of their volts alone
    struct Listening {
        int id;
        Listener listener;
    };
    std::vector<Listening> listeners_;
    int nextListener_ = 0;
};

} // namespace xscale::display
