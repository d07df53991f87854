#include "driver/PeHeader.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace xscale::driver {

namespace {

uint32_t littleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

} // namespace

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
