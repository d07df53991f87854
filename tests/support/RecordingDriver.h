#pragma once
// A stand-in for the driver library that records every call, as the text "QZT_Name(arguments)", and
// answers as a test sets it up.

#include "CallText.h"
#include "QuietDriver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xscale::fakes {

// The recording driver's answers, as a test sets them up; every call not answered here answers 0.
class ScriptedDriver : public QuietDriver {
public:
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
    // What QZT_GetDeviceDescriptor leaves in the buffer; unset writes `descriptor` as a well-behaved
    // driver does.
    std::function<void(char* text, int32_t length)> descriptorReply;
    std::string information = "Model: test\r\nSerial: 1";
    // What QZT_SetUserInformation leaves in the buffer; unset leaves it as handed in.
    std::function<void(char* text, int32_t length)> userInformationReply;
    // Fills the sample buffer; unset, every entry asked for reads 0, a device at rest.
    std::function<void(int32_t* samples, int32_t count)> fillSamples;
    // What QZT_DataIn answers.
    int32_t dataInResult = 0;

    int32_t openDevice(int32_t deviceIndex) override;
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t handle) override;
    int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override;
    int32_t getDeviceInformation(char* text, int32_t length, int32_t handle) override;
    int32_t setUserInformation(char* text, int32_t length, int32_t handle) override;
    int32_t getDeviceId(int32_t handle) override;

private:
    void recordText(const char* text, int32_t length);
    std::size_t opens_ = 0;
};

class RecordingDriver : public ScriptedDriver {
public:
    std::vector<std::string> calls;

    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override {
    //     calls.push_back(callText("QZT_DataIn", "(samples, count, handle)", samples, count, handle));
    //     return ScriptedDriver::dataIn(samples, count, handle); }
#define XSCALE_RECORD(result, name, method, parameters, arguments)                                           \
    result method parameters override {                                                                      \
        calls.push_back(callText(#name, #arguments, XSCALE_UNWRAP arguments));                               \
        return ScriptedDriver::method arguments;                                                             \
    }
    QZT_DRIVER_FUNCTIONS(XSCALE_RECORD)
#undef XSCALE_RECORD

    // The seven calls of one acquisition tick with this driver's handle.
    std::vector<std::string> tickCalls(int32_t entries) const;
};

// Writes `text` into a driver buffer of `length` bytes the way a well-behaved driver does: cut to
// length - 1 bytes and terminated.
void writeDriverText(char* buffer, int32_t length, const std::string& text);

} // namespace xscale::fakes
