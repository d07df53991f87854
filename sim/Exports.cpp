// The functions of the maker's library, as the program binds them: the device's side of each one, then
// the C functions, made from the driver's list, that call it. Each checks its arguments and the handle
// before it touches the device or any buffer.

#include "SimulatedDevice.h"

#include "driver/QztDriver.h"

#include <algorithm>
#include <cstring>
#include <string>

using qzt_sim::Result;
using qzt_sim::SimulatedDevice;

namespace {

SimulatedDevice& device() {
    return SimulatedDevice::instance();
}

bool isTextBuffer(const char* text, int32_t length) {
    return text != nullptr && length > 0;
}

// Copies as much of value as fits in length bytes with its terminating NUL; nothing past them.
void writeText(char* text, int32_t length, const std::string& value) {
    const std::size_t copied = std::min(value.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(text, value.data(), copied);
    text[copied] = '\0';
}

// As a careless driver does: all length bytes, value and then 'X' to the end, and no NUL.
void fillText(char* text, int32_t length, const std::string& value) {
    const auto size = static_cast<std::size_t>(length);
    const std::size_t copied = std::min(value.size(), size);
    std::memcpy(text, value.data(), copied);
    std::memset(text + copied, 'X', size - copied);
}

int32_t openDevice(int32_t deviceIndex) {
    return device().open(deviceIndex);
}

int32_t closeDevice(int32_t handle) {
    return device().withOpenDevice(handle, [](SimulatedDevice& d) {
        d.close();
        return Result::Ok;
    });
}

int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) {
        if (!isTextBuffer(text, length)) {
            return Result::BadArgument;
        }
        (d.descriptorFillsBuffer() ? fillText : writeText)(text, length, d.descriptor());
        return Result::Ok;
    });
}

int32_t configure(int32_t sampleRate, int32_t /*mode*/, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) {
        if (sampleRate <= 0) {
            return Result::BadArgument;
        }
        d.configure(sampleRate);
        return Result::Ok;
    });
}

int32_t timeOut(int32_t milliseconds, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) {
        if (milliseconds < 0) {
            return Result::BadArgument;
        }
        d.setTimeOut(milliseconds);
        return Result::Ok;
    });
}

int32_t start(int32_t handle) {
    return device().withOpenDevice(handle, [](SimulatedDevice& d) {
        d.start();
        return Result::Ok;
    });
}

int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) -> int32_t {
        if (samples == nullptr || count <= 0) {
            return Result::BadArgument;
        }
        return d.dataIn(samples, count);
    });
}

int32_t stop(int32_t handle) {
    return device().withOpenDevice(handle, [](SimulatedDevice& d) {
        d.stop();
        return Result::Ok;
    });
}

int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) {
        if (!isTextBuffer(text, length)) {
            return Result::BadArgument;
        }
        (d.textsFillBuffer() ? fillText : writeText)(text, length, d.information());
        return Result::Ok;
    });
}

int32_t setUserInformation(char* text, int32_t length, int32_t handle) {
    return device().withOpenDevice(handle, [&](SimulatedDevice& d) {
        if (text == nullptr || length < 0) {
            return Result::BadArgument;
        }
        // Only the first length bytes are the caller's; the text ends at the first NUL among them.
        const auto* end = static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(length)));
        const std::size_t size =
            end ? static_cast<std::size_t>(end - text) : static_cast<std::size_t>(length);
        d.setUserInformation(std::string(text, size));
        if (d.textsFillBuffer()) {
            fillText(text, length, d.userInformationEcho());
        }
        return Result::Ok;
    });
}

int32_t getDeviceId(int32_t handle) {
    return device().withOpenDevice(handle, [](SimulatedDevice&) { return qzt_sim::kDeviceId; });
}

int32_t resetDevice(int32_t handle) {
    return device().withOpenDevice(handle, [](SimulatedDevice&) { return Result::Ok; });
}

} // namespace

extern "C" {

// QZT_DataIn: QZT_EXPORT int32_t QZT_CALL QZT_DataIn(int32_t* samples, int32_t count, int32_t handle) {
//     return dataIn(samples, count, handle); }
#define QZT_SIM_EXPORT(result, name, method, parameters, arguments)                                          \
    QZT_EXPORT result QZT_CALL name parameters {                                                             \
        return method arguments;                                                                             \
    }
QZT_DRIVER_FUNCTIONS(QZT_SIM_EXPORT)
#undef QZT_SIM_EXPORT

} // extern "C"
