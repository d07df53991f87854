// A driver library of the maker's file name that is not the simulated device: it appends every call to
// the file named by XSCALE_TEST_DRIVER_LOG (stamped with the time under XSCALE_TEST_DRIVER_CLOCK),
// answers opens with XSCALE_TEST_DRIVER_OPEN (default 5), and takes XSCALE_TEST_DRIVER_DATAIN_MS
// milliseconds (default 0) over each read, as a long block does. Once loaded, before any call, it makes
// the file named by XSCALE_TEST_DRIVER_LOADED, so a test can tell whether a program loaded it at all.
// Built again with functions left out of its exports (tests/support/CMakeLists.txt), to show what a
// library that lacks a function does, and that the program does not need the ones it never calls.

#include "CallText.h"
#include "QuietDriver.h"
#include "driver/QztDriver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// With XSCALE_TEST_DRIVER_CLOCK set, each line starts with the steady clock's microseconds and a space,
// for measuring the program's own time between calls.
void log(const std::string& line) {
    const char* path = std::getenv("XSCALE_TEST_DRIVER_LOG");
    if (!path) {
        return;
    }
    std::string stamped = line + "\n";
    if (std::getenv("XSCALE_TEST_DRIVER_CLOCK")) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        stamped = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + " " + stamped;
    }
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(stamped.c_str(), file);
        std::fclose(file);
    }
}

void writeText(char* text, int32_t length, const char* value) {
    if (length > 0) {
        std::strncpy(text, value, static_cast<std::size_t>(length - 1));
        text[length - 1] = '\0';
    }
}

// What the library answers; every call not answered here answers 0.
class Answers final : public xscale::fakes::QuietDriver {
public:
    int32_t openDevice(int32_t) override {
        const char* open = std::getenv("XSCALE_TEST_DRIVER_OPEN");
        return open ? static_cast<int32_t>(std::atoi(open)) : 5;
    }
    int32_t getDeviceDescriptor(char* text, int32_t length, int32_t) override {
        writeText(text, length, "LOGDRIVER8 eight channels");
        return 0;
    }
    int32_t dataIn(int32_t* samples, int32_t count, int32_t) override {
        if (const char* wait = std::getenv("XSCALE_TEST_DRIVER_DATAIN_MS")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(wait)));
        }
        for (int32_t i = 0; i < count; ++i) {
            samples[i] = 1 << 20;
        }
        return 0;
    }
    int32_t getDeviceInformation(char* text, int32_t length, int32_t) override {
        writeText(text, length, "Logging driver");
        return 0;
    }
    int32_t getDeviceId(int32_t) override { return 1; }
};

Answers answers;

[[maybe_unused]] const bool loaded = [] {
    if (const char* mark = std::getenv("XSCALE_TEST_DRIVER_LOADED")) {
        if (std::FILE* file = std::fopen(mark, "w")) {
            std::fclose(file);
        }
    }
    return true;
}();

} // namespace

extern "C" {

// QZT_DataIn: QZT_EXPORT int32_t QZT_CALL QZT_DataIn(int32_t* samples, int32_t count, int32_t handle) {
//     log(callText("QZT_DataIn", "(samples, count, handle)", samples, count, handle));
//     return answers.dataIn(samples, count, handle); }
#define XSCALE_LOGGED(result, name, method, parameters, arguments)                                           \
    QZT_EXPORT result QZT_CALL name parameters {                                                             \
        log(xscale::fakes::callText(#name, #arguments, XSCALE_UNWRAP arguments));                            \
        return answers.method arguments;                                                                     \
    }
QZT_DRIVER_FUNCTIONS(XSCALE_LOGGED)
#undef XSCALE_LOGGED

} // extern "C"
