#pragma once
// The simulated signals. Every sample is a pure function of (channel, frame index), so the waveforms
// carry on seamlessly from one read to the next, whatever the reads' sizes.

#include "SimSettings.h"

#include <cstdint>

namespace qzt_sim {

inline constexpr int kMaxChannels = 16;
inline constexpr double kFullScaleVolts = 5.16;
inline constexpr double kFullScaleRaw = 8388608.0; // 2^23
inline constexpr int32_t kRawMin = -(1 << 23);
inline constexpr int32_t kRawMax = (1 << 23) - 1;

// The 24-bit raw value for a voltage, clamped to the converter's range.
int32_t rawFromVolts(double volts);

// Writes samples[0 .. count - 1], interleaved by channel, for the frames from firstFrame on: entry
// k * channels + c is channel c at frame firstFrame + k. A count that is not a multiple of channels ends
// inside the last frame.
void fillInterleaved(SignalKind kind, int channels, uint64_t firstFrame, int32_t* samples, int64_t count);

} // namespace qzt_sim
