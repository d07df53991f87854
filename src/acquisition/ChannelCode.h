#pragma once
// What the device's descriptor says of its channel count, apart from the probe that reads it, for what
// tells the user of a count it did not give.

#include <cstdint>
#include <string>

namespace xscale::acquisition {

// What the descriptor's 10th character says of the channel count.
struct ChannelCode {
    int32_t channels = 4;       // '2', '4', '8' or '6' (16); 4 for any other character
    bool given = false;         // the character is one of those four
    char16_t character = u'\0'; // the character found; NUL where the descriptor has none
    std::string bytes;          // the descriptor's bytes it came from, where they are no character
};

} // namespace xscale::acquisition
