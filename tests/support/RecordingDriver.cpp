/*
 * Answers driver calls from the values and callbacks that a test sets beforehand. The text calls
 * keep a copy of the buffer as handed in before they overwrite it, so a test can check both what
 * the program passed and what it did with the reply. RecordingDriver's overrides log each call and
 * then come here for the answer.
 */
#include "RecordingDriver.h"

#include <algorithm>
#include <cstring>

namespace xscale::fakes {

void writeDriverText(char* buffer, int32_t length, const std::string& text) {
    if (length <= 0) {
        return;
    }
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = '\0';
}

void ScriptedDriver::recordText(const char* text, int32_t length) {
    // A length of 64 copies bytes 0 to 63 and looks at byte 64, so the buffer must hold one byte
    // more than the length it states.
    textsHandedIn.push_back(
        {std::string(text, static_cast<std::size_t>(std::max(length, 0))), text[length] == '\0'});
}

int32_t ScriptedDriver::openDevice(int32_t) {
    const std::size_t open = opens_++;
    // With openResults {-1, 5} and handle 7, three opens answer -1, 5 and 7.
    return open < openResults.size() ? openResults[open] : handle;
}
int32_t ScriptedDriver::getDeviceDescriptor(char* text, int32_t length, int32_t) {
    recordText(text, length);
    if (descriptorReply) {
        descriptorReply(text, length);
    } else {
        writeDriverText(text, length, descriptor);
    }
    return 0;
}
int32_t ScriptedDriver::dataIn(int32_t* samples, int32_t count, int32_t) {
    if (fillSamples) {
        fillSamples(samples, count);
    } else {
        std::fill_n(samples, std::max(count, 0), 0);
    }
    return dataInResult;
}
int32_t ScriptedDriver::getDeviceInformation(char* text, int32_t length, int32_t) {
    recordText(text, length);
    writeDriverText(text, length, information);
    return 0;
}
int32_t ScriptedDriver::setUserInformation(char* text, int32_t length, int32_t) {
    recordText(text, length);
    if (userInformationReply) {
        userInformationReply(text, length);
    }
    return 0;
}
int32_t ScriptedDriver::getDeviceId(int32_t) {
    return 1;
}

std::vector<std::string> RecordingDriver::tickCalls(int32_t entries) const {
    // This is the member, so the texts fit a tick only if its open answered `handle`.
    const std::string h = std::to_string(handle);
    return {"QZT_OpenDevice(0)",
            "QZT_Configure(32000, 0, " + h + ")",
            "QZT_TimeOut(5000, " + h + ")",
            "QZT_Start(" + h + ")",
            "QZT_DataIn(samples, " + std::to_string(entries) + ", " + h + ")",
            "QZT_Stop(" + h + ")",
            "QZT_CloseDevice(" + h + ")"};
}

} // namespace xscale::fakes
