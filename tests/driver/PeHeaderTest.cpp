#include "driver/PeHeader.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using xscale::driver::PeMachine;
using xscale::driver::peMachine;

namespace {

// The start of a PE file: a 64-byte DOS header whose last four bytes give the offset of "PE\0\0",
// which the machine field follows.
std::string pointingTo(std::string bytes, uint32_t offset) {
    for (int i = 0; i < 4; ++i) {
        bytes[0x3C + i] = static_cast<char>(offset >> (8 * i));
    }
    return bytes;
}
std::string peFile(uint32_t offset, const std::string& atOffset) {
    std::string bytes(std::max<uint32_t>(offset, 64), '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    return pointingTo(bytes.substr(0, offset), offset) + atOffset;
}
const std::string kX86("PE\0\0\x4c\x01", 6);
const std::string kX64("PE\0\0\x64\x86", 6);
const std::string kArm64("PE\0\0\x64\xaa", 6);

struct PeCase {
    const char* name;
    std::string bytes;
    PeMachine machine;
};

class PeHeaderTest : public ::testing::TestWithParam<PeCase> {};

} // namespace

TEST_P(PeHeaderTest, ReadsTheMachineOrSaysItIsNoPeFile) {
    const fs::path file = fs::temp_directory_path() /
                          ("xscale-pe-" + std::to_string(xscale::fakes::processId()) + "-" + GetParam().name);
    std::ofstream(file, std::ios::binary) << GetParam().bytes;
    EXPECT_EQ(peMachine(file), GetParam().machine);
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeHeaderTest,
    ::testing::Values(
        // The machines, with the header where linkers put it and just behind the DOS header.
        PeCase{"x86", peFile(0x80, kX86) + std::string(200, '\0'), PeMachine::X86},
        PeCase{"x64", peFile(0x40, kX64), PeMachine::X64},
        PeCase{"arm64", peFile(0x80, kArm64), PeMachine::Other},
        // Truncated: an empty file, half a DOS header, a PE header cut inside its machine field.
        PeCase{"empty", "", PeMachine::NotPe},
        PeCase{"half", peFile(0x80, kX86).substr(0, 40), PeMachine::NotPe},
        PeCase{"cut", peFile(0x80, kX86.substr(0, 5)), PeMachine::NotPe},
        // Offsets at the end, far past it, at the largest value (no wrap-around to the start), and
        // into the DOS header itself.
        PeCase{"end", peFile(0x80, ""), PeMachine::NotPe},
        PeCase{"past", pointingTo(peFile(0x80, kX86), 0x10000), PeMachine::NotPe},
        PeCase{"largest", pointingTo(peFile(0x80, kX86), 0xFFFFFFFF), PeMachine::NotPe},
        PeCase{"inside", pointingTo(peFile(0x80, kX86), 2), PeMachine::NotPe},
        // Not PE at all: an ELF library, text, a wrong signature.
        PeCase{"elf", "\x7f\x45LF" + std::string(100, '\0'), PeMachine::NotPe},
        PeCase{"text", std::string(100, 'M'), PeMachine::NotPe},
        PeCase{"signature", peFile(0x80, std::string("PX\0\0\x4c\x01", 6)), PeMachine::NotPe}),
    [](const ::testing::TestParamInfo<PeCase>& info) { return std::string(info.param.name); });

TEST(PeHeader, AFileThatIsNotThereOrAFolderIsNoPeFile) {
    EXPECT_EQ(peMachine(fs::temp_directory_path() / "xscale-no-such-library.dll"), PeMachine::NotPe);
    EXPECT_EQ(peMachine(fs::temp_directory_path()), PeMachine::NotPe);
}
