#pragma once
// A driver call as the fakes record it and the logging driver logs it: "QZT_DataIn(samples, 4352, 7)",
// each number by its value and each buffer by its parameter's name.

#include "driver/DriverListText.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// A parenthesised list of QZT_DRIVER_FUNCTIONS without its parentheses: XSCALE_UNWRAP (a, b) is a, b.
#define XSCALE_UNWRAP(...) __VA_ARGS__

namespace xscale::fakes {

// `argumentNames` is the call's arguments as the list spells them, "(samples, count, handle)".
template <typename... Arguments>
std::string callText(std::string_view name, std::string_view argumentNames, const Arguments&... arguments) {
    std::string text = std::string(name) + "(";
    std::size_t index = 0;
    const auto append = [&](const auto& argument) {
        if (index > 0) {
            text += ", ";
        }
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(argument)>>) {
            text += driver::list::entry(argumentNames, index);
        } else {
            text += std::to_string(argument);
        }
        ++index;
    };
    (append(arguments), ...);
    return text + ")";
}

} // namespace xscale::fakes
