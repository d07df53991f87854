#pragma once
// How the fuzz targets' driver writes into the program's buffers: whatever a target hands it, as a
// driver of unknown quality may, with no NUL anywhere, invalid multibyte sequences, every byte. The
// targets answer through the recording fake's replies (tests/support/RecordingDriver.h).

#include "FuzzCheck.h"
#include "RecordingDriver.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xscale::fuzz {

// Where the text handed to the driver ends: the first NUL from `length` on. The program promises a
// buffer of at least length + 1 bytes that ends in NUL (more bytes when the code page needs more than
// one per character), so a search that runs past the buffer is an overrun that ASan reports.
inline std::size_t terminatorFrom(const char* buffer, std::size_t length) {
    std::size_t end = length;
    while (buffer[end] != '\0') {
        ++end;
    }
    return end;
}

// Writes `bytes` into a text buffer the program said holds `length` bytes: once from the start, or
// repeated until every one of the `length` bytes is written. It reads what it was handed first, and
// looks for the end of the text again afterwards, as a driver that copies the text out would.
inline void writeDriverBytes(char* buffer, int32_t length, std::string_view bytes, bool fillEveryByte) {
    FUZZ_CHECK(length > 0);
    const auto size = static_cast<std::size_t>(length);
    const std::size_t end = terminatorFrom(buffer, size);
    if (fillEveryByte && !bytes.empty()) {
        for (std::size_t i = 0; i < size; ++i) {
            buffer[i] = bytes[i % bytes.size()];
        }
    } else {
        for (std::size_t i = 0; i < size && i < bytes.size(); ++i) {
            buffer[i] = bytes[i];
        }
    }
    FUZZ_CHECK(terminatorFrom(buffer, size) == end);
}

// The code pages the targets pick from: two single-byte ones, UTF-8 and a double-byte one.
inline constexpr const char* kCodePages[] = {"ASCII", "UTF-8", "GBK", "CP1252"};

} // namespace xscale::fuzz
