#include "driver/PeHeader.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using xscale::driver::peImports;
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

namespace {

void put(std::string& bytes, std::size_t offset, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// A library as a linker lays it out, reduced to what the import directory needs: the PE header at 0x80,
// the optional header (PE32, or PE32+ with its longer fields) with its sixteen data directories, and one
// section, loaded at 0x3000 and kept in the file at 0x200, holding the directory's descriptors (the
// last all zeros) and then the names.
std::string importing(const std::vector<std::string>& names, bool pe32Plus = false) {
    constexpr uint32_t kPe = 0x80, kLoadedAt = 0x3000, kInFile = 0x200;
    const uint32_t optionalSize = pe32Plus ? 240 : 224;
    const uint32_t directories = kPe + 24 + (pe32Plus ? 112 : 96);
    const uint32_t sectionHeader = kPe + 24 + optionalSize;
    std::string section((names.size() + 1) * 20, '\0');
    for (std::size_t i = 0; i < names.size(); ++i) {
        put(section, i * 20 + 12, kLoadedAt + static_cast<uint32_t>(section.size()), 4);
        section += names[i] + '\0';
    }
    std::string bytes(kInFile, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put(bytes, 0x3C, kPe, 4);
    bytes.replace(kPe, 4, std::string("PE\0\0", 4));
    put(bytes, kPe + 4, pe32Plus ? 0x8664 : 0x14C, 2);
    put(bytes, kPe + 6, 1, 2);
    put(bytes, kPe + 20, optionalSize, 2);
    put(bytes, kPe + 24, pe32Plus ? 0x20B : 0x10B, 2);
    put(bytes, directories - 4, 16, 4);
    put(bytes, directories + 8, kLoadedAt, 4);
    put(bytes, directories + 12, static_cast<uint32_t>(section.size()), 4);
    put(bytes, sectionHeader + 8, static_cast<uint32_t>(section.size()), 4);
    put(bytes, sectionHeader + 12, kLoadedAt, 4);
    put(bytes, sectionHeader + 16, static_cast<uint32_t>(section.size()), 4);
    put(bytes, sectionHeader + 20, kInFile, 4);
    return bytes + section;
}

class PeImportsTest : public ::testing::Test {
protected:
    std::vector<std::string> importsOf(const std::string& bytes) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
        return peImports(file_);
    }
    void TearDown() override { fs::remove(file_); }

    const fs::path file_ =
        fs::temp_directory_path() / ("xscale-pe-imports-" + std::to_string(xscale::fakes::processId()));
};

} // namespace

TEST_F(PeImportsTest, ReadsTheImportedLibrariesInTheirOrderFromEitherHeader) {
    const std::vector<std::string> names = {"xscale-absent.dll", "KERNEL32.dll", "libusb0.dll"};
    EXPECT_EQ(importsOf(importing(names)), names);
    EXPECT_EQ(importsOf(importing(names, true)), names);
    EXPECT_TRUE(importsOf(importing({})).empty());
}

// A damaged or cut-short file reads as the names it still holds whole, whatever byte it ends at.
TEST_F(PeImportsTest, AFileCutShortAnywhereGivesTheNamesItStillHolds) {
    const std::vector<std::string> names = {"first.dll", "second.dll"};
    const std::string whole = importing(names);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<std::string> read = importsOf(whole.substr(0, length));
        ASSERT_LE(read.size(), names.size()) << length;
        EXPECT_TRUE(std::equal(read.begin(), read.end(), names.begin())) << length;
    }
}

TEST_F(PeImportsTest, ADirectoryOutsideEverySectionOrANameWithoutItsEndReadsNoFurther) {
    std::string outside = importing({"first.dll"});
    put(outside, 0x80 + 24 + 96 + 8, 0x9000, 4);
    EXPECT_TRUE(importsOf(outside).empty());
    // The name's address points at the file's last byte, which is not its end.
    std::string unended = importing({"first.dll", "second.dll"});
    unended.pop_back();
    EXPECT_EQ(importsOf(unended), std::vector<std::string>{"first.dll"});
    EXPECT_TRUE(importsOf(std::string(100, 'M')).empty());
}
