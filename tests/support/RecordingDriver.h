#pragma once
// A stand-in for the driver library that records every call, as the text "QZT_Name(arguments)", and
// answers as a test sets it up.

#include "driver/DriverApi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xscale::fakes {

class RecordingDriver : public driver::DriverApi {
public:
    std::vector<std::string> calls;
    // The bytes each text call was handed: the first `length` bytes, and whether a NUL followed them.
    struct TextHandedIn {
        std::string bytes;
        bool terminated = false;
    };
    std::vector<TextHandedIn> textsHandedIn;

    int32_t handle = 7;
    // Open results in turn; once used up, every open answers `handle`.
    std::vector<int32_t> openResults;
    std::string descriptor = "QZT-DAQ-04 test";
    std::string information = "Model: test\r\nSerial: 1";
    // What QZT_SetUserInformation leaves in the buffer; unset leaves it as handed in.
    std::function<void(char* text, int32_t length)> userInformationReply;
    // Fills the sample buffer; unset, every entry asked for reads 0, a device at rest.
    std::function<void(int32_t* samples, int32_t count)> fillSamples;
    // What QZT_DataIn answers.
    int32_t dataInResult = 0;

    int32_t openDevice(int32_t deviceIndex) override;
    int32_t closeDevice(int32_t handle) override;
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) override;
    int32_t configure(int32_t sampleRate, int32_t mode, int32_t handle) override;
    int32_t timeOut(int32_t milliseconds, int32_t handle) override;
    int32_t start(int32_t handle) override;
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override;
    int32_t stop(int32_t handle) override;
    int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) override;
    int32_t setUserInformation(char* text, int32_t length, int32_t handle) override;
    int32_t getDeviceId(int32_t handle) override;
    int32_t resetDevice(int32_t handle) override;

    // The seven calls of one acquisition tick with this driver's handle.
    std::vector<std::string> tickCalls(int32_t entries) const;

private:
    void record(const std::string& call) { calls.push_back(call); }
    void recordText(const char* text, int32_t length);
    std::size_t opens_ = 0;
};

// Writes `text` into a driver buffer of `length` bytes the way a well-behaved driver does: cut to
// length - 1 bytes and terminated.
void writeDriverText(char* buffer, int32_t length, const std::string& text);

} // namespace xscale::fakes
