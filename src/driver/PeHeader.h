#pragma once
// What a Windows library was built for and which libraries it needs, read from its file's PE headers:
// a 32-bit process cannot load a 64-bit library, nor the other way round, and the loader's own error
// (193, "not a valid Win32 application") does not say which of the two it met. Plain portable code over
// the file's bytes.

#include <filesystem>
#include <string>
#include <vector>

namespace xscale::driver {

enum class PeMachine {
    NotPe, // not a PE file: too short, no "MZ" or no "PE\0\0" where its header says
    X86,   // 32-bit x86 (IMAGE_FILE_MACHINE_I386)
    X64,   // 64-bit x86 (IMAGE_FILE_MACHINE_AMD64)
    Other, // a PE file for another processor
};

// Reads no more than the two headers' few bytes that it needs, and nothing past the file's end.
PeMachine peMachine(const std::filesystem::path& file);

// The file names of the libraries that a PE file imports, in the order its import directory lists them;
// empty for a file that imports none or is no PE file. Windows reports a library whose import is missing
// as if the library itself were (error 126), and names neither.
std::vector<std::string> peImports(const std::filesystem::path& file);

} // namespace xscale::driver
