#include "driver/PeHeader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

namespace xscale::driver {

namespace {

uint32_t littleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// The bytes of a file, up to a size no library reaches; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& file) {
    constexpr std::uintmax_t kLargest = 256 * 1024 * 1024;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || size > kLargest || !in) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    return in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ? bytes : std::string();
}

// Reads `count` little-endian bytes at `offset`; false when they run past the end.
bool readAt(const std::string& bytes, uint64_t offset, int count, uint32_t& value) {
    if (offset > bytes.size() || bytes.size() - offset < static_cast<uint64_t>(count)) {
        return false;
    }
    value = littleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + offset, count);
    return true;
}

// Where a PE file's headers say its sections and its import directory are.
struct ImportLayout {
    uint64_t sectionTable = 0;
    uint32_t sections = 0;
    uint32_t importsAddress = 0; // in the loaded image
};

// Nothing for a file that is no PE file or has no import directory.
std::optional<ImportLayout> importLayout(const std::string& bytes) {
    uint32_t pe = 0;
    uint32_t signature = 0;
    if (bytes.size() < 64 || bytes.compare(0, 2, "MZ") != 0 || !readAt(bytes, 0x3C, 4, pe) ||
        !readAt(bytes, pe, 4, signature) || signature != 0x00004550) {
        return std::nullopt;
    }
    // The file header: the number of sections and the optional header's size; then the optional header,
    // whose data directories start at 96 (PE32) or 112 (PE32+), the import directory second among them.
    const uint64_t optional = uint64_t{pe} + 24;
    ImportLayout layout;
    uint32_t optionalSize = 0;
    uint32_t magic = 0;
    if (!readAt(bytes, pe + 6, 2, layout.sections) || !readAt(bytes, pe + 20, 2, optionalSize) ||
        !readAt(bytes, optional, 2, magic) || (magic != 0x10B && magic != 0x20B)) {
        return std::nullopt;
    }
    const uint64_t directories = optional + (magic == 0x10B ? 96 : 112);
    uint32_t directoryCount = 0;
    if (!readAt(bytes, directories - 4, 4, directoryCount) || directoryCount < 2 ||
        !readAt(bytes, directories + 8, 4, layout.importsAddress) || layout.importsAddress == 0) {
        return std::nullopt;
    }
    layout.sectionTable = optional + optionalSize;
    return layout;
}

// An address in the loaded image, as an offset in the file: through the section that holds it.
bool fileOffsetOf(const std::string& bytes, const ImportLayout& layout, uint32_t address, uint64_t& offset) {
    for (uint32_t i = 0; i < layout.sections; ++i) {
        const uint64_t section = layout.sectionTable + uint64_t{i} * 40;
        uint32_t virtualSize = 0;
        uint32_t virtualAddress = 0;
        uint32_t rawSize = 0;
        uint32_t rawOffset = 0;
        if (!readAt(bytes, section + 8, 4, virtualSize) || !readAt(bytes, section + 12, 4, virtualAddress) ||
            !readAt(bytes, section + 16, 4, rawSize) || !readAt(bytes, section + 20, 4, rawOffset)) {
            return false;
        }
        if (address >= virtualAddress && address - virtualAddress < std::max(virtualSize, rawSize)) {
            offset = uint64_t{rawOffset} + (address - virtualAddress);
            return offset < bytes.size();
        }
    }
    return false;
}

// One 20-byte descriptor a library from `descriptor` on, the name's address at 12, up to one that is all
// zeros; each name ends at its NUL. A name longer than a path can be ends the list, as does a count beyond
// any library's: a damaged file's.
std::vector<std::string> importedNames(const std::string& bytes, const ImportLayout& layout,
                                       uint64_t descriptor) {
    constexpr std::size_t kLongestName = 260;
    constexpr std::size_t kMostLibraries = 1024;
    std::vector<std::string> names;
    for (; names.size() < kMostLibraries; descriptor += 20) {
        uint32_t nameAddress = 0;
        uint64_t name = 0;
        if (!readAt(bytes, descriptor + 12, 4, nameAddress) || nameAddress == 0 ||
            !fileOffsetOf(bytes, layout, nameAddress, name)) {
            return names;
        }
        const std::size_t start = static_cast<std::size_t>(name);
        const std::size_t end = bytes.find('\0', start);
        if (end == std::string::npos || end - start > kLongestName) {
            return names;
        }
        names.push_back(bytes.substr(start, end - start));
    }
    return names;
}

} // namespace

std::vector<std::string> peImports(const std::filesystem::path& file) {
    const std::string bytes = fileBytes(file);
    const std::optional<ImportLayout> layout = importLayout(bytes);
    uint64_t descriptor = 0;
    if (!layout || !fileOffsetOf(bytes, *layout, layout->importsAddress, descriptor)) {
        return {};
    }
    return importedNames(bytes, *layout, descriptor);
}

PeMachine peMachine(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The DOS header: "MZ", and at 0x3C the offset of the PE header.
    unsigned char dos[64];
    if (!in.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
        return PeMachine::NotPe;
    }
    // The PE header: "PE\0\0", then the machine field. A read that runs past the end fails, whatever the
    // offset says.
    unsigned char pe[6];
    if (!in.seekg(littleEndian(dos + 0x3C, 4)) || !in.read(reinterpret_cast<char*>(pe), sizeof pe) ||
        std::memcmp(pe, "PE\0\0", 4) != 0) {
        return PeMachine::NotPe;
    }
    switch (littleEndian(pe + 4, 2)) {
    case 0x014C:
        return PeMachine::X86;
    case 0x8664:
        return PeMachine::X64;
    default:
        return PeMachine::Other;
    }
}

} // namespace xscale::driver
