#include "SimulatedDevice.h"

#include "Signals.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <thread>

namespace qzt_sim {
namespace {

// The time the first `frames` frames take at `rate`, from the total so that rounding never adds up.
std::chrono::nanoseconds durationOfFrames(uint64_t frames, int32_t rate) {
    const auto perSecond = static_cast<uint64_t>(rate);
    const uint64_t wholeSeconds = frames / perSecond;
    const uint64_t restNanoseconds = frames % perSecond * 1'000'000'000ull / perSecond;
    return std::chrono::seconds(wholeSeconds) + std::chrono::nanoseconds(restNanoseconds);
}

// The user's text may hold bytes of any code page; the information text stays plain ASCII.
std::string printableAscii(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            c = '?';
        }
    }
    return text;
}

// "QZT-DAQ-04": the descriptor's 10th character codes the channel count, '6' standing for 16.
std::string modelName(int channels) {
    char name[16];
    std::snprintf(name, sizeof name, "QZT-DAQ-%02d", channels);
    return name;
}

// Whole frames alternate between the two ends of the symmetric 32-bit range, far outside the 24 bits a
// sample has. INT32_MIN, whose negation does not fit, is no converter's value: a reader may use it to
// mark the entries that were not written.
void fillExtremes(int channels, uint64_t firstFrame, int32_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t frame = firstFrame + static_cast<uint64_t>(i / channels);
        samples[i] = frame % 2 == 0 ? -INT32_MAX : INT32_MAX;
    }
}

// How long before its time-out a slow read delivers.
constexpr std::chrono::milliseconds kSlowMargin{50};

} // namespace

SimulatedDevice& SimulatedDevice::instance() {
    static SimulatedDevice device;
    return device;
}

int32_t SimulatedDevice::open(int32_t deviceIndex) {
    std::lock_guard lock(mutex_);
    const SimSettings settings = SimSettings::fromEnvironment();
    if (settings.unplugAfterText != unplugAfterText_) {
        unplugAfterText_ = settings.unplugAfterText;
        opensSinceUnplugChange_ = 0;
    }
    if (deviceIndex != 0 || settings.absent || openHandle_ != 0) {
        return NoDevice;
    }
    if (settings.unplugAfter && opensSinceUnplugChange_ >= *settings.unplugAfter) {
        return NoDevice;
    }
    ++opensSinceUnplugChange_;

    settings_ = settings;
    sampleRate_ = kDefaultSampleRate;
    timeOut_ = kDefaultTimeOut;
    userInformation_.clear();
    started_ = false;
    // A fresh handle each time, so a handle kept from an earlier open is refused.
    lastHandle_ = lastHandle_ == INT32_MAX ? 1 : lastHandle_ + 1;
    openHandle_ = lastHandle_;
    return openHandle_;
}

void SimulatedDevice::close() {
    started_ = false;
    openHandle_ = 0;
}

std::string SimulatedDevice::descriptor() const {
    switch (settings_.descriptorFault) {
    case DescriptorFault::BadBytes:
        // No code page makes text of these; the 10th byte, 0xFF, codes no channel count.
        return "QZT-DAQ-0\xFF\xFE\x80 USB \x81\xC0 24-bit";
    case DescriptorFault::Short:
        return "QZT-" + std::to_string(settings_.channels);
    case DescriptorFault::None:
    case DescriptorFault::NoNul:
        break;
    }
    return modelName(settings_.channels) + " USB 24-bit (simulated)";
}

bool SimulatedDevice::descriptorFillsBuffer() const {
    // A descriptor fault of its own decides over QZT_SIM_TEXT.
    return settings_.descriptorFault == DescriptorFault::NoNul ||
           (settings_.descriptorFault == DescriptorFault::None && textsFillBuffer());
}

std::string SimulatedDevice::information() const {
    const std::string channels = std::to_string(settings_.channels);
    const std::string lines[] = {
        "Model: " + modelName(settings_.channels) + " (simulated)",
        "Serial number: SIM-" + channels + "-0001",
        "Firmware version: 1.0.0",
        "Channels: " + channels,
        "Sample rate: " + std::to_string(sampleRate_) + " samples/s per channel",
        "User information: " + printableAscii(userInformation_),
    };
    std::string text;
    for (const std::string& line : lines) {
        text += text.empty() ? line : "\r\n" + line;
    }
    // Short numbered lines after the usual ones, kManyInformationLines in all: taller than any screen,
    // and well within the 2048 characters the program reads.
    if (settings_.texts == TextKind::Lines) {
        for (int line = static_cast<int>(std::size(lines)) + 1; line <= kManyInformationLines; ++line) {
            text += "\r\nLine " + std::to_string(line);
        }
    }
    return text;
}

void SimulatedDevice::setUserInformation(std::string text) {
    // Callers with fixed-length strings pad them with spaces.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    userInformation_ = std::move(text);
}

std::string SimulatedDevice::userInformationEcho() const {
    return printableAscii(userInformation_);
}

void SimulatedDevice::start() {
    started_ = true;
    acquisitionRate_ = sampleRate_;
    acquisitionEpoch_ = std::chrono::steady_clock::now();
    framesSinceStart_ = 0;
}

int32_t SimulatedDevice::dataIn(int32_t* samples, int32_t count) {
    if (!started_) {
        return NotStarted;
    }
    const DataInFault fault = settings_.dataInFault;
    if (fault == DataInFault::Error) {
        return DeviceError;
    }
    // A driver that says it has read and has written nothing.
    if (fault == DataInFault::Nothing) {
        return Ok;
    }
    // A short read delivers the first half of the entries asked for and says how many.
    const int32_t delivered = fault == DataInFault::Short ? count / 2 : count;
    const int channels = settings_.channels;
    const auto frames = static_cast<uint64_t>((int64_t{delivered} + channels - 1) / channels);
    if (fault == DataInFault::Slow) {
        std::this_thread::sleep_for(std::max(timeOut_ - kSlowMargin, std::chrono::milliseconds::zero()));
    } else if (settings_.realtime) {
        const auto due = acquisitionEpoch_ + durationOfFrames(framesSinceStart_ + frames, acquisitionRate_);
        if (due - std::chrono::steady_clock::now() > timeOut_) {
            std::this_thread::sleep_for(timeOut_);
            return TimedOut;
        }
        std::this_thread::sleep_until(due);
    }
    if (fault == DataInFault::Extremes) {
        fillExtremes(channels, nextFrame_, samples, delivered);
    } else {
        fillInterleaved(settings_.signal, channels, nextFrame_, samples, delivered);
    }
    nextFrame_ += frames;
    framesSinceStart_ += frames;
    return fault == DataInFault::Short ? delivered : Ok;
}

} // namespace qzt_sim
