// A fixed text crossing into the driver and back, whatever the driver writes into the buffer: the driver
// is always handed length + 1 bytes ending in NUL, and the text keeps its length.
//
// Input: byte 0 picks the length (64, 2048, 500), byte 1 the code page, byte 2 the driver's manner
// (bit 0: it fills every byte; bit 1: the text holds something first, given as byte 3 = n and then n
// UTF-16 code units, low byte first, lone surrogates and all). The rest is what the driver writes.

#include "FuzzDriver.h"
#include "driver/TextPassing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace xscale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static constexpr std::size_t kLengths[] = {64, 2048, 500};
    const std::size_t length = kLengths[data[0] % 3];
    const driver::AnsiCodePage codePage(fuzz::kCodePages[data[1] % 4]);
    const bool fillEveryByte = (data[2] & 1) != 0;
    const bool startsWithText = (data[2] & 2) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);

    driver::FixedText text(length);
    if (startsWithText && !rest.empty()) {
        const std::size_t units =
            std::min<std::size_t>(static_cast<unsigned char>(rest[0]), (rest.size() - 1) / 2);
        std::u16string initial;
        for (std::size_t i = 0; i < units; ++i) {
            initial.push_back(static_cast<char16_t>(static_cast<unsigned char>(rest[1 + 2 * i]) |
                                                    static_cast<unsigned char>(rest[2 + 2 * i]) << 8));
        }
        text.assign(initial);
        rest.remove_prefix(1 + 2 * units);
    }

    int calls = 0;
    const int32_t result = driver::passText(text, codePage, [&](char* buffer, int32_t handedLength) {
        ++calls;
        FUZZ_CHECK(handedLength == static_cast<int32_t>(length));
        fuzz::writeDriverBytes(buffer, handedLength, rest, fillEveryByte);
        return int32_t{-3};
    });
    FUZZ_CHECK(calls == 1);
    FUZZ_CHECK(result == -3);
    FUZZ_CHECK(text.length() == length);
    FUZZ_CHECK(text.characters().size() == length);
    return 0;
}
