#include "display/PlotState.h"

#include <algorithm>
#include <utility>

namespace xscale::display {

ChannelBlock ShownBlock::drawn() const {
    return ChannelBlock{volts.data(), channelCount, samplesCame()};
}

acquisition::ConvertedBlock ShownBlock::converted() const {
    return acquisition::ConvertedBlock{volts.data(), channelCount, samplesPerChannel, sums};
}

// The block's buffer is allocated once, with the state, as long as the record's.
PlotState::PlotState() : pictured_(view_.shown()) {
    block_.volts.resize(acquisition::kBufferEntries);
}

int PlotState::listen(Listener listener) {
    listeners_.push_back(Listening{nextListener_, std::move(listener)});
    return nextListener_++;
}

void PlotState::stopListening(int id) {
    std::erase_if(listeners_, [id](const Listening& listening) { return listening.id == id; });
}

void PlotState::changed(PlotChanges changes) {
    if (changes & kPictureChanged) {
        pictured_ = view_.shown();
    }
    for (const Listening& listening : listeners_) {
        listening.listener(changes);
    }
}

void PlotState::takeRead(const ReadBlock& read, std::vector<double>& volts, acquisition::ChannelSums& sums) {
    PlotChanges changes = 0;
    ReadFacts facts{read.arrival, read.samplesPerChannel, lastRead_.nothingSince};
    if (read.arrival.arrival == acquisition::Arrival::None) {
        facts.nothingSince = facts.nothingSince.value_or(read.at);
    } else {
        facts.nothingSince.reset();
        // The samples' notice goes with the block: it changes when the new one's counts differ.
        if (sums.atFullScale != block_.sums.atFullScale ||
            sums.beyondFullScale != block_.sums.beyondFullScale) {
            changes |= kNoticesChanged;
        }
        // The buffer handed back is as long as the one taken, so that the next conversion has its room.
        if (block_.volts.size() != volts.size()) {
            block_.volts.assign(volts.size(), 0.0);
        }
        std::swap(block_.volts, volts);
        std::swap(block_.sums, sums);
        block_.channelCount = read.channelCount;
        block_.samplesPerChannel = read.samplesPerChannel;
        block_.readAt = read.at;
        const int32_t coloured = std::clamp(read.channelCount, 0, acquisition::kMaxChannels);
        if (read.colours != nullptr) {
            std::copy_n(read.colours, coloured, block_.colours.begin());
        }
        changes |= kPictureChanged;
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
}

template <typename Change> void PlotState::changeView(Change&& change) {
    const PlotCoordinates before = view_.shown();
    change(view_);
    if (!(view_.shown() == before)) {
        changed(kPictureChanged | kViewChanged);
    }
}

void PlotState::setWhole(const PlotCoordinates& whole) {
    view_.setWhole(whole);
    changed(kViewChanged);
}

void PlotState::zoomTime(double anchor, double factor) {
    changeView([&](PlotView& view) { view.zoomTime(anchor, factor); });
}

void PlotState::panTime(double samples) {
    changeView([&](PlotView& view) { view.panTime(samples); });
}

void PlotState::panTimeTo(double left) {
    changeView([&](PlotView& view) { view.panTimeTo(left); });
}

void PlotState::showWholeBlock() {
    changeView([](PlotView& view) { view.showWholeBlock(); });
}

void PlotState::zoomVolts(double anchor, double factor) {
    changeView([&](PlotView& view) { view.zoomVolts(anchor, factor); });
}

void PlotState::fitVolts() {
    if (const std::optional<VoltsExtent> extent = voltsExtent(block_.drawn(), hidden_)) {
        changeView([&](PlotView& view) { view.fitVolts(extent->lowest, extent->highest); });
    }
}

void PlotState::endVoltsZoom() {
    view_.endVoltsZoom();
    changed(kViewChanged);
}

void PlotState::redrawPicture() {
    changed(kPictureChanged);
}

void PlotState::setChannelShown(int channel, bool shown) {
    if (channel < 0 || channel >= acquisition::kMaxChannels || channelShown(channel) == shown) {
        return;
    }
    hidden_ ^= HiddenChannels{1} << channel;
    changed(kPictureChanged | kHiddenChanged);
}

void PlotState::holdSince(WallClock::time_point since) {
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
    std::optional<HeldSpan> span = std::move(hold_->span);
    hold_.reset();
    changed(kNoticesChanged);
    return span;
}

void PlotState::setChannelsGuessed(const acquisition::ChannelCode& code) {
    channelsGuessed_ = code;
    changed(kNoticesChanged);
}

void PlotState::setCursor(std::optional<int> column) {
    if (column != cursor_) {
        cursor_ = column;
        changed(kCursorChanged);
    }
}

} // namespace xscale::display
