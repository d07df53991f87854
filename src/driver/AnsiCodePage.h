#pragma once
// Conversion between the program's wide text (UTF-16) and the single-byte ANSI code page that the
// driver's text buffers use. On Windows that is CP_ACP (or a code page given by number, e.g. "936");
// elsewhere the C locale's character set (or an iconv character set given by name).

#include <string>
#include <string_view>

namespace xscale::driver {

class AnsiCodePage {
public:
    // The system's code page, looked up at each conversion: on POSIX systems the character set of the
    // C library's locale at that moment.
    static AnsiCodePage system() { return AnsiCodePage(std::string()); }

    // An empty name means the system's code page; on Windows a name is a code page number ("936").
    explicit AnsiCodePage(std::string name) : name_(std::move(name)) {}

    // Characters the code page cannot hold become '?'. NUL characters are kept.
    std::string encode(std::u16string_view text) const;
    // Bytes that are not valid in the code page become U+FFFD (on Windows: whatever
    // MultiByteToWideChar makes of them). NUL bytes are kept.
    std::u16string decode(std::string_view bytes) const;

private:
    std::string name_;
};

} // namespace xscale::driver
