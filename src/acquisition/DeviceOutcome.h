#pragma once

namespace xscale::acquisition {

// What a handler that used the device tells the window.
enum class DeviceOutcome {
    Done,
    // QZT_OpenDevice answered -1: the window's no-hardware stop follows.
    NoHardware,
    // The block would not fit the buffers, so no driver call was made.
    BlockRefused,
};

} // namespace xscale::acquisition
