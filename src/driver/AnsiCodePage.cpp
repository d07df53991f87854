/*
 * Converts UTF-16 text to the bytes of a code page and back, through the Windows API or through
 * iconv, chosen at compile time. The Windows half converts a whole string with two calls, one to
 * measure and one to write. The iconv half encodes one code point at a time, so that a failure
 * costs a single '?', and decodes in long runs, resuming one byte past each failure. Nothing is
 * kept between calls except the name: the code page is resolved, and any iconv descriptor opened,
 * anew each time.
 */
#include "driver/AnsiCodePage.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#endif

#include <cstdint>
#include <vector>

namespace xscale::driver {

namespace {
constexpr char16_t kReplacement = u'\uFFFD';
} // namespace

#if defined(_WIN32)

namespace {
UINT codePageNumber(const std::string& name) {
    // The empty name has to be caught first, since std::stoul throws on it, as it does on a name
    // that does not begin with a number.
    return name.empty() ? CP_ACP : static_cast<UINT>(std::stoul(name));
}
} // namespace

std::string AnsiCodePage::encode(std::u16string_view text) const {
    // WideCharToMultiByte reports a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const UINT codePage = codePageNumber(name_);
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int wideLength = static_cast<int>(text.size());
    // No "best fit" look-alikes ('A' for 'Ā'): a character the code page lacks becomes '?'. UTF-8
    // takes no such flag, and holds every character anyway.
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    // Without an output buffer the call only returns the bytes needed. The length is passed
    // explicitly, so NULs inside the text are converted and no terminator is added. The second
    // call must repeat the same code page, flags and length for the size to fit.
    const int size = WideCharToMultiByte(codePage, flags, wide, wideLength, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, wide, wideLength, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::u16string AnsiCodePage::decode(std::string_view bytes) const {
    if (bytes.empty()) {
        return {};
    }
    const UINT codePage = codePageNumber(name_);
    const int byteLength = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, 0, bytes.data(), byteLength, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), byteLength, reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

#else

namespace {

// An iconv descriptor for one conversion, closed with its scope.
class Converter {
public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter() {
        // A failed iconv_open leaves -1 here, which must not be passed to iconv_close.
        if (valid()) {
            iconv_close(descriptor_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
    // Null buffers put the descriptor back into its initial shift state, so that a failed sequence
    // cannot affect the next conversion.
    void reset() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as it can; returns false at an invalid or incomplete sequence, with `in`
    // pointing at it.
    bool convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
        char* source = const_cast<char*>(in);
        const std::size_t result = iconv(descriptor_, &source, &inLeft, &out, &outLeft);
        in = source;
        // Success may be a positive count of inexact conversions, so only -1 means failure.
        return result != static_cast<std::size_t>(-1);
    }

private:
    iconv_t descriptor_;
};

std::string charsetOf(const std::string& name) {
    return name.empty() ? std::string(nl_langinfo(CODESET)) : name;
}

void appendUtf16(std::u16string& text, uint32_t codePoint) {
    // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        text.push_back(static_cast<char16_t>(codePoint));
    }
}

} // namespace

std::string AnsiCodePage::encode(std::u16string_view text) const {
    Converter converter(charsetOf(name_).c_str(), "UTF-32LE");
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t codePoint = text[i];
        const bool highSurrogate = codePoint >= 0xD800 && codePoint < 0xDC00;
        const bool lowSurrogate = codePoint >= 0xDC00 && codePoint < 0xE000;
        // A complete pair is joined and its second half skipped: 0xD83D 0xDE00 becomes 0x1F600. An
        // unpaired half becomes one '?' and never reaches iconv.
        if (highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (highSurrogate || lowSurrogate) {
            bytes.push_back('?');
            continue;
        }
        // ASCII, NUL included, bypasses iconv and keeps its value even if the character set could
        // not be opened; everything else is then '?'.
        if (codePoint < 0x80 || !converter.valid()) {
            bytes.push_back(codePoint < 0x80 ? static_cast<char>(codePoint) : '?');
            continue;
        }
        // The bytes are laid out by hand to match "UTF-32LE" on any host: U+20AC becomes AC 20 00
        // 00.
        const char utf32[4] = {static_cast<char>(codePoint & 0xFF),
                               static_cast<char>((codePoint >> 8) & 0xFF),
                               static_cast<char>((codePoint >> 16) & 0xFF), 0};
        const char* in = utf32;
        std::size_t inLeft = sizeof utf32;
        char encoded[16];
        char* out = encoded;
        std::size_t outLeft = sizeof encoded;
        if (converter.convert(in, inLeft, out, outLeft)) {
            bytes.append(encoded, static_cast<std::size_t>(out - encoded));
        } else {
            converter.reset();
            bytes.push_back('?');
        }
    }
    return bytes;
}

std::u16string AnsiCodePage::decode(std::string_view bytes) const {
    Converter converter("UTF-32LE", charsetOf(name_).c_str());
    std::u16string text;
    text.reserve(bytes.size());
    if (!converter.valid()) {
        for (const char byte : bytes) {
            text.push_back(static_cast<unsigned char>(byte) < 0x80 ? static_cast<char16_t>(byte)
                                                                   : kReplacement);
        }
        return text;
    }
    // Room for one four-byte code point per input byte, and one more.
    std::vector<char> utf32(bytes.size() * 4 + 4);
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    // Valid input normally takes one pass. In UTF-8, the bytes 61 FF 62 take two: 'a' and U+FFFD,
    // then 'b'.
    while (inLeft > 0) {
        char* out = utf32.data();
        std::size_t outLeft = utf32.size();
        const bool complete = converter.convert(in, inLeft, out, outLeft);
        const auto* produced = reinterpret_cast<const unsigned char*>(utf32.data());
        // What was converted before a failure is appended first, so that the replacement character
        // lands in its place.
        for (const unsigned char* p = produced; p + 4 <= reinterpret_cast<unsigned char*>(out); p += 4) {
            appendUtf16(text, static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                  static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        }
        if (!complete) {
            // An invalid or truncated sequence: one replacement character for its first byte, then go on.
            text.push_back(kReplacement);
            // Stepping over the byte guarantees progress; otherwise the next pass would stop at it
            // again.
            ++in;
            --inLeft;
            converter.reset();
        }
    }
    return text;
}

#endif

} // namespace xscale::driver
