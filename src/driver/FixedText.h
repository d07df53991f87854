#pragma once
// A text of a fixed number of characters, as the driver's text buffers (64, 2048, 500) expect. It starts
// as that many NUL characters; a shorter text stored in it is padded on the right with spaces, a longer
// one is cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace xscale::driver {

class FixedText {
public:
    explicit FixedText(std::size_t length) : characters_(length, u'\0') {}

    void assign(std::u16string_view text);

    const std::u16string& characters() const { return characters_; }
    std::size_t length() const { return characters_.size(); }

    // What a person is shown: up to the first NUL, without the trailing padding.
    std::u16string_view shown() const;

private:
    std::u16string characters_;
};

} // namespace xscale::driver
