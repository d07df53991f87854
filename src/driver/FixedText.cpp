/*
 * Rewrites a fixed-length buffer in place and reads it back as a trimmed view.
 */
#include "driver/FixedText.h"

#include <algorithm>

namespace xscale::driver {

void FixedText::assign(std::u16string_view text) {
    const std::size_t kept = std::min(text.size(), characters_.size());
    std::copy_n(text.begin(), kept, characters_.begin());
    // Also overwrites whatever a longer earlier text left there.
    std::fill(characters_.begin() + static_cast<std::ptrdiff_t>(kept), characters_.end(), u' ');
}

// The view points into characters_, so a later assign changes the text under it.
std::u16string_view FixedText::shown() const {
    std::u16string_view text(characters_);
    text = text.substr(0, text.find(u'\0'));
    const std::size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

} // namespace xscale::driver
