#pragma once
// The one simulated device: whether it is open and with which handle, its settings for the current
// open, the acquisition clock that paces QZT_DataIn, and the frame counter that keeps the signals going
// across reads and opens. The C functions in Exports.cpp check their arguments and come here.

#include "SimSettings.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qzt_sim {

// What the functions answer. The program only tells success (0) from failure.
enum Result : int32_t {
    Ok = 0,
    NoDevice = -1,
    BadHandle = -2,
    BadArgument = -3,
    NotStarted = -4,
    TimedOut = -5,
    DeviceError = -6,
};

inline constexpr int32_t kDeviceId = 0x515A;
// What each open starts with, until QZT_Configure and QZT_TimeOut say otherwise.
inline constexpr int32_t kDefaultSampleRate = 32000;
inline constexpr std::chrono::milliseconds kDefaultTimeOut{5000};
// The lines of the information text with QZT_SIM_TEXT=lines.
inline constexpr int kManyInformationLines = 150;

class SimulatedDevice {
public:
    static SimulatedDevice& instance();

    // Returns a positive handle, or NoDevice.
    int32_t open(int32_t deviceIndex);

    // Runs call(*this) under the device's lock if handle is the open one; otherwise answers BadHandle.
    template <typename Call> int32_t withOpenDevice(int32_t handle, Call call) {
        std::lock_guard lock(mutex_);
        if (openHandle_ == 0 || handle != openHandle_) {
            return BadHandle;
        }
        return call(*this);
    }

    // The calls below expect the lock held and the handle checked (see withOpenDevice).
    void close();
    std::string descriptor() const;
    // Whether a text is written over all of its length bytes with no NUL, instead of cut and ended.
    bool descriptorFillsBuffer() const;
    bool textsFillBuffer() const { return settings_.texts == TextKind::Fill; }
    std::string information() const;
    void setUserInformation(std::string text);
    // What a filling device writes back over the user's text.
    std::string userInformationEcho() const;
    void configure(int32_t sampleRate) { sampleRate_ = sampleRate; }
    void setTimeOut(int32_t milliseconds) { timeOut_ = std::chrono::milliseconds(milliseconds); }
    void start();
    void stop() { started_ = false; }
    // Fills samples[0 .. count - 1] (count > 0), paced by the acquisition clock unless told otherwise,
    // or misbehaves as QZT_SIM_DATAIN says.
    int32_t dataIn(int32_t* samples, int32_t count);

private:
    SimulatedDevice() = default;

    std::mutex mutex_;
    int32_t openHandle_ = 0; // 0: closed
    int32_t lastHandle_ = 0;
    SimSettings settings_;

    // QZT_SIM_UNPLUG_AFTER counts successful opens since its text last changed.
    std::optional<std::string> unplugAfterText_;
    long long opensSinceUnplugChange_ = 0;

    int32_t sampleRate_ = kDefaultSampleRate;
    std::chrono::milliseconds timeOut_ = kDefaultTimeOut;
    std::string userInformation_;

    bool started_ = false;
    int32_t acquisitionRate_ = kDefaultSampleRate;
    std::chrono::steady_clock::time_point acquisitionEpoch_;
    uint64_t framesSinceStart_ = 0;

    // Process-wide, so the waveforms' phase carries on between reads and opens.
    uint64_t nextFrame_ = 0;
};

} // namespace qzt_sim
