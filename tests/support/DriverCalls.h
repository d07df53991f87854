#pragma once
// Every function of the driver's list called once, on any DriverApi, with arguments chosen by each
// parameter's type and name: a buffer for a pointer, the given handle for `handle`, and for any other
// integer the value below. A parameter that none of these fits fails the test with its function's name,
// so a function added to the list is called here without another list of calls to keep.

#include "driver/DriverApi.h"
#include "driver/DriverListText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace xscale::fakes {

// The buffers of one call, filled with values that no call writes, so that a test can tell what it did.
struct CallBuffers {
    static constexpr int32_t kEntries = 64;
    static constexpr char kUntouchedChar = 'x';
    static constexpr int32_t kUntouched = 0x7A7A7A7A; // no 24-bit sample

    CallBuffers() {
        text.fill(kUntouchedChar);
        samples.fill(kUntouched);
    }
    bool written() const {
        return std::ranges::any_of(text, [](char c) { return c != kUntouchedChar; }) ||
               std::ranges::any_of(samples, [](int32_t s) { return s != kUntouched; });
    }

    std::array<char, kEntries> text;
    std::array<int32_t, kEntries> samples;
};

// The integers other than the handle, by parameter name, as the program passes them (a length or a
// count being the buffers' size).
inline constexpr std::pair<std::string_view, int32_t> kIntegerArguments[] = {
    {"deviceIndex", 0},
    {"sampleRate", 32000},
    {"mode", 0},
    {"milliseconds", 5000},
    {"length", CallBuffers::kEntries},
    {"count", CallBuffers::kEntries},
};

template <typename Parameter>
Parameter callArgument(std::string_view function, std::string_view parameter, int32_t handle,
                       CallBuffers& buffers) {
    if constexpr (std::is_same_v<Parameter, char*>) {
        return buffers.text.data();
    } else if constexpr (std::is_same_v<Parameter, int32_t*>) {
        return buffers.samples.data();
    } else {
        static_assert(std::is_same_v<Parameter, int32_t>, "say here what a call passes for this type");
        if (parameter == "handle") {
            return handle;
        }
        for (const auto& [name, value] : kIntegerArguments) {
            if (name == parameter) {
                return value;
            }
        }
        ADD_FAILURE() << function << ": no argument for its parameter \"" << parameter
                      << "\"; say in tests/support/DriverCalls.h's kIntegerArguments what a call passes";
        return 0;
    }
}

template <typename Arguments, std::size_t... Index>
Arguments callArgumentsAt(std::index_sequence<Index...>, std::string_view function,
                          std::string_view parameters, int32_t handle, CallBuffers& buffers) {
    return Arguments{callArgument<std::tuple_element_t<Index, Arguments>>(
        function, driver::list::declaredName(driver::list::entry(parameters, Index)), handle, buffers)...};
}

// The arguments of `method` (the list's `function`, with its parameters column as text).
template <typename Result, typename... Parameters>
std::tuple<Parameters...> callArguments(Result (driver::DriverApi::*)(Parameters...),
                                        std::string_view function, std::string_view parameters,
                                        int32_t handle, CallBuffers& buffers) {
    return callArgumentsAt<std::tuple<Parameters...>>(std::index_sequence_for<Parameters...>{}, function,
                                                      parameters, handle, buffers);
}

struct CallOutcome {
    std::string_view name;
    int32_t result;
    bool wroteBuffer;
};

// Every function of the list but QZT_OpenDevice, made with `handle`, in the list's order but with
// QZT_CloseDevice last: the whole of one use of the device that opened as `handle`.
inline std::vector<CallOutcome> callEverythingButOpen(driver::DriverApi& driver, int32_t handle) {
    using Call = std::function<int32_t(CallBuffers&)>;
    std::vector<std::pair<std::string_view, Call>> calls;
    // QZT_DataIn: calls.emplace_back("QZT_DataIn", [&](CallBuffers& buffers) { return std::apply(
    //     [&](auto... values) { return driver.dataIn(values...); }, callArguments(&DriverApi::dataIn,
    //     "QZT_DataIn", "(int32_t* samples, int32_t count, int32_t handle)", handle, buffers)); });
#define XSCALE_CALL_ONCE(result, name, method, parameters, arguments)                                        \
    calls.emplace_back(#name, [&](CallBuffers& buffers) {                                                    \
        return std::apply([&](auto... values) { return driver.method(values...); },                          \
                          callArguments(&driver::DriverApi::method, #name, #parameters, handle, buffers));   \
    });
    QZT_DRIVER_FUNCTIONS(XSCALE_CALL_ONCE)
#undef XSCALE_CALL_ONCE
    std::erase_if(calls, [](const auto& call) { return call.first == "QZT_OpenDevice"; });
    std::ranges::stable_partition(calls, [](const auto& call) { return call.first != "QZT_CloseDevice"; });

    std::vector<CallOutcome> outcomes;
    for (const auto& [name, call] : calls) {
        CallBuffers buffers;
        const int32_t result = call(buffers);
        outcomes.push_back({name, result, buffers.written()});
    }
    return outcomes;
}

} // namespace xscale::fakes
