#pragma once
// QZT_DRIVER_FUNCTIONS's parameters and arguments columns as text, "(char* text, int32_t length, int32_t
// handle)" and "(text, length, handle)", taken apart at compile time: the binding checks with it that the
// arguments name the parameters, and the test drivers write their calls' text with it. Entries are split
// at each comma, which holds while no parameter's type has a comma of its own.

#include <cstddef>
#include <string_view>

namespace xscale::driver::list {

constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// "(a, b)" without its parentheses and spaces: "a, b".
constexpr std::string_view inside(std::string_view list) {
    return trimmed(list.substr(1, list.size() - 2));
}

// How many entries the parenthesised list has: 0 for "()".
constexpr std::size_t entryCount(std::string_view list) {
    list = inside(list);
    if (list.empty()) {
        return 0;
    }
    std::size_t count = 1;
    for (const char c : list) {
        count += c == ',' ? 1 : 0;
    }
    return count;
}

// Entry `index` of the parenthesised list, trimmed; empty past the last.
constexpr std::string_view entry(std::string_view list, std::size_t index) {
    list = inside(list);
    for (; index > 0; --index) {
        const std::size_t comma = list.find(',');
        if (comma == std::string_view::npos) {
            return {};
        }
        list.remove_prefix(comma + 1);
    }
    return trimmed(list.substr(0, list.find(',')));
}

// The name a parameter declares, "samples" of "int32_t* samples"; empty when it names none.
constexpr std::string_view declaredName(std::string_view parameter) {
    const auto isNameCharacter = [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    parameter = trimmed(parameter);
    std::size_t nameStart = parameter.size();
    while (nameStart > 0 && isNameCharacter(parameter[nameStart - 1])) {
        --nameStart;
    }
    // A name alone is a type without a name.
    return nameStart == 0 ? std::string_view{} : parameter.substr(nameStart);
}

} // namespace xscale::driver::list
