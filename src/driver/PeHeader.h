#pragma once
// What a Windows library was built for, read from its file's PE header: a 32-bit process cannot load a
// 64-bit library, nor the other way round, and the loader's own error (193, "not a valid Win32
// application") does not say which of the two it met. Plain portable code over the file's bytes.

#include <filesystem>

namespace xscale::driver {

enum class PeMachine {
    NotPe, // not a PE file: too short, no "MZ" or no "PE\0\0" where its header says
    X86,   // 32-bit x86 (IMAGE_FILE_MACHINE_I386)
    X64,   // 64-bit x86 (IMAGE_FILE_MACHINE_AMD64)
    Other, // a PE file for another processor
};

// Reads no more than the two headers' few bytes that it needs, and nothing past the file's end.
PeMachine peMachine(const std::filesystem::path& file);

} // namespace xscale::driver
