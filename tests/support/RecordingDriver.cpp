#include "RecordingDriver.h"

#include <algorithm>
#include <cstring>

namespace xscale::fakes {

namespace {
std::string call(const char* name, std::initializer_list<std::string> arguments) {
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const std::string& argument : arguments) {
        text += (first ? "" : ", ") + argument;
        first = false;
    }
    return text + ")";
}
std::string n(int32_t value) {
    return std::to_string(value);
}
} // namespace

void writeDriverText(char* buffer, int32_t length, const std::string& text) {
    if (length <= 0) {
        return;
    }
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = '\0';
}

void RecordingDriver::recordText(const char* text, int32_t length) {
    textsHandedIn.push_back(
        {std::string(text, static_cast<std::size_t>(std::max(length, 0))), text[length] == '\0'});
}

int32_t RecordingDriver::openDevice(int32_t deviceIndex) {
    record(call("QZT_OpenDevice", {n(deviceIndex)}));
    const std::size_t open = opens_++;
    return open < openResults.size() ? openResults[open] : handle;
}
int32_t RecordingDriver::closeDevice(int32_t h) {
    record(call("QZT_CloseDevice", {n(h)}));
    return 0;
}
int32_t RecordingDriver::getDeviceDescriptor(char* text, int32_t length, int32_t h) {
    record(call("QZT_GetDeviceDescriptor", {"text", n(length), n(h)}));
    recordText(text, length);
    writeDriverText(text, length, descriptor);
    return 0;
}
int32_t RecordingDriver::configure(int32_t sampleRate, int32_t mode, int32_t h) {
    record(call("QZT_Configure", {n(sampleRate), n(mode), n(h)}));
    return 0;
}
int32_t RecordingDriver::timeOut(int32_t milliseconds, int32_t h) {
    record(call("QZT_TimeOut", {n(milliseconds), n(h)}));
    return 0;
}
int32_t RecordingDriver::start(int32_t h) {
    record(call("QZT_Start", {n(h)}));
    return 0;
}
int32_t RecordingDriver::dataIn(int32_t* samples, int32_t count, int32_t h) {
    record(call("QZT_DataIn", {"samples", n(count), n(h)}));
    if (fillSamples) {
        fillSamples(samples, count);
    } else {
        std::fill_n(samples, std::max(count, 0), 0);
    }
    return dataInResult;
}
int32_t RecordingDriver::stop(int32_t h) {
    record(call("QZT_Stop", {n(h)}));
    return 0;
}
int32_t RecordingDriver::getDeviceInformation(char* text, int32_t length, int32_t h) {
    record(call("QZT_GetDeviceInformation", {"text", n(length), n(h)}));
    recordText(text, length);
    writeDriverText(text, length, information);
    return 0;
}
int32_t RecordingDriver::setUserInformation(char* text, int32_t length, int32_t h) {
    record(call("QZT_SetUserInformation", {"text", n(length), n(h)}));
    recordText(text, length);
    if (userInformationReply) {
        userInformationReply(text, length);
    }
    return 0;
}
int32_t RecordingDriver::getDeviceId(int32_t h) {
    record(call("QZT_GetDeviceID", {n(h)}));
    return 1;
}
int32_t RecordingDriver::resetDevice(int32_t h) {
    record(call("QZT_ResetDevice", {n(h)}));
    return 0;
}

std::vector<std::string> RecordingDriver::tickCalls(int32_t entries) const {
    const std::string h = n(handle);
    return {"QZT_OpenDevice(0)",
            "QZT_Configure(32000, 0, " + h + ")",
            "QZT_TimeOut(5000, " + h + ")",
            "QZT_Start(" + h + ")",
            "QZT_DataIn(samples, " + n(entries) + ", " + h + ")",
            "QZT_Stop(" + h + ")",
            "QZT_CloseDevice(" + h + ")"};
}

} // namespace xscale::fakes
