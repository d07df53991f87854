#include "acquisition/Tick.h"

namespace xscale::acquisition {

DeviceOutcome acquireBlock(driver::DriverApi& driver, AcquisitionState& state) {
    if (!blockFits(state)) {
        return DeviceOutcome::BlockRefused;
    }
    state.DeviceHandle = driver.openDevice(state.DeviceIndex);
    if (state.DeviceHandle == driver::kNoDevice) {
        return DeviceOutcome::NoHardware;
    }
    driver.configure(state.SampleRate, 0, state.DeviceHandle);
    driver.timeOut(kTimeOutMilliseconds, state.DeviceHandle);
    driver.start(state.DeviceHandle);
    driver.dataIn(state.RawSamples.data(), state.LeadInCount + state.SampleCount, state.DeviceHandle);
    driver.stop(state.DeviceHandle);
    driver.closeDevice(state.DeviceHandle);

    state.FullScaleVolts = kFullScaleVolts;
    convertBlock(state);
    return DeviceOutcome::Done;
}

void convertBlock(AcquisitionState& state) {
    if (!blockFits(state)) {
        return;
    }
    // Sample-major with channels inside is one straight run over the interleaved entries.
    const int32_t entries = samplesPerChannel(state) * state.ChannelCount;
    const int32_t* raw = state.RawSamples.data() + state.LeadInCount;
    double* volts = state.Volts.data();
    const double fullScale = state.FullScaleVolts;
    for (int32_t i = 0; i < entries; ++i) {
        volts[i] = static_cast<double>(raw[i]) / 65536.0 / 128.0 * fullScale;
    }
}

} // namespace xscale::acquisition
