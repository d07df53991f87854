#pragma once
// How a fixed text crosses into the driver and back: it is converted to the ANSI code page into a
// buffer of at least length + 1 bytes that ends in NUL, so a driver that fills every byte it was
// given cannot run past it; after the call the whole buffer is converted back and stored in the
// fixed text, padded or cut to its length.

#include "driver/AnsiCodePage.h"
#include "driver/FixedText.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace xscale::driver {

// call(char* buffer, int32_t length) makes the driver call; its result is returned. With `bytesLeft`,
// also the buffer's bytes as the call left them, which the conversion back may not keep (a byte of no
// character in the code page).
template <typename Call>
int32_t passText(FixedText& text, const AnsiCodePage& codePage, Call&& call,
                 std::string* bytesLeft = nullptr) {
    std::string buffer = codePage.encode(text.characters());
    const std::size_t driverBytes = std::max(buffer.size(), text.length());
    buffer.resize(driverBytes + 1, '\0');
    buffer.back() = '\0';
    const int32_t result = call(buffer.data(), static_cast<int32_t>(text.length()));
    const std::string_view left(buffer.data(), driverBytes);
    text.assign(codePage.decode(left));
    if (bytesLeft) {
        bytesLeft->assign(left);
    }
    return result;
}

} // namespace xscale::driver
