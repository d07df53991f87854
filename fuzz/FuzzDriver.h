#pragma once
// A stand-in for the driver library whose text and sample calls write whatever a fuzz target hands
// them, as a driver of unknown quality may: no NUL anywhere, invalid multibyte sequences, every byte.

#include "FuzzCheck.h"
#include "driver/DriverApi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace xscale::fuzz {

// Where the text handed to the driver ends: the first NUL from `length` on. The program promises a
// buffer of at least length + 1 bytes that ends in NUL (more bytes when the code page needs more than
// one per character), so a search that runs past the buffer is an overrun that ASan reports.
inline std::size_t terminatorFrom(const char* buffer, std::size_t length) {
    std::size_t end = length;
    while (buffer[end] != '\0') {
        ++end;
    }
    return end;
}

// Writes `bytes` into a text buffer the program said holds `length` bytes: once from the start, or
// repeated until every one of the `length` bytes is written. It reads what it was handed first, and
// looks for the end of the text again afterwards, as a driver that copies the text out would.
inline void writeDriverBytes(char* buffer, int32_t length, std::string_view bytes, bool fillEveryByte) {
    FUZZ_CHECK(length > 0);
    const auto size = static_cast<std::size_t>(length);
    const std::size_t end = terminatorFrom(buffer, size);
    if (fillEveryByte && !bytes.empty()) {
        for (std::size_t i = 0; i < size; ++i) {
            buffer[i] = bytes[i % bytes.size()];
        }
    } else {
        for (std::size_t i = 0; i < size && i < bytes.size(); ++i) {
            buffer[i] = bytes[i];
        }
    }
    FUZZ_CHECK(terminatorFrom(buffer, size) == end);
}

class FuzzDriver : public driver::DriverApi {
public:
    struct Call {
        std::string_view name;
        int32_t handle;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;

    int32_t openAnswer = 7;
    // What the descriptor call does with its buffer; unset leaves it alone.
    std::function<void(char* text, int32_t length)> descriptorReply;
    // What the sample call writes; unset leaves the samples alone.
    std::function<void(int32_t* samples, int32_t count)> sampleReply;

    int32_t openDevice(int32_t deviceIndex) override {
        calls.push_back({"open", deviceIndex});
        return openAnswer;
    }
    int32_t closeDevice(int32_t handle) override { return record("close", handle); }
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) override {
        if (descriptorReply) {
            descriptorReply(text, length);
        }
        return record("descriptor", handle);
    }
    int32_t configure(int32_t, int32_t, int32_t handle) override { return record("configure", handle); }
    int32_t timeOut(int32_t, int32_t handle) override { return record("timeOut", handle); }
    int32_t start(int32_t handle) override { return record("start", handle); }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
        if (sampleReply) {
            sampleReply(samples, count);
        }
        return record("dataIn", handle);
    }
    int32_t stop(int32_t handle) override { return record("stop", handle); }
    int32_t getDeviceInformation(char*, int32_t, int32_t handle) override {
        return record("information", handle);
    }
    int32_t setUserInformation(char*, int32_t, int32_t handle) override { return record("user", handle); }
    int32_t getDeviceId(int32_t handle) override { return record("id", handle); }
    int32_t resetDevice(int32_t handle) override { return record("reset", handle); }

private:
    int32_t record(std::string_view name, int32_t handle) {
        calls.push_back({name, handle});
        return 0;
    }
};

// The code pages the targets pick from: two single-byte ones, UTF-8 and a double-byte one.
inline constexpr const char* kCodePages[] = {"ASCII", "UTF-8", "GBK", "CP1252"};

} // namespace xscale::fuzz
