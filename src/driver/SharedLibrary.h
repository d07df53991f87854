#pragma once
// A shared library bound at run time, found only where the program's own files are or where the
// system keeps its libraries: never in the current working directory, so a folder the user happens to
// start the program in cannot supply code.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xscale::driver {

// Why a library could not be loaded.
struct LoadFailure {
    // The system's error number (0 where it gives none, as dlopen) and its own text for it, in UTF-8.
    unsigned long code = 0;
    std::string text;
    // 32 or 64 when the library beside the program is an x86 Windows library of the other width,
    // which this process cannot load; else 0.
    int libraryBits = 0;
    // Where the library was found when it is there but a library that it needs could not be loaded
    // (which Windows reports as it does a missing file, error 126); else empty.
    std::filesystem::path foundAt;
    // Which of the libraries it imports are in none of the folders they are looked for in. May be empty
    // with foundAt set: then one of theirs is missing.
    std::vector<std::string> missingImports;
};

// What a file's version resource says of its version (Windows' "Details" of the file).
struct FileVersion {
    std::array<uint16_t, 4> numbers{}; // the fixed file version, most significant first
    std::string text;                  // its FileVersion string in UTF-8, as the maker wrote it; may be empty
};

// The width of this process, which a library it loads must share.
inline constexpr int kProgramBits = static_cast<int>(sizeof(void*) * 8);

class SharedLibrary {
public:
    // Loads fileName from programDirectory, else from the system's standard library locations.
    // Returns null when neither has it; `failure` then says why.
    static std::unique_ptr<SharedLibrary> load(const std::filesystem::path& programDirectory,
                                               const std::string& fileName, LoadFailure& failure);

    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported function, or null.
    void* symbol(const char* name) const;
    // The file the system loaded, with its full path.
    std::filesystem::path path() const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// Whether this system's libraries carry a version resource: Windows' do.
bool librariesCarryVersions();
// The version resource of a library's file; none without one, and none where libraries carry none.
std::optional<FileVersion> fileVersion(const std::filesystem::path& file);

// The folder that holds the running program's executable.
std::filesystem::path executableDirectory();

} // namespace xscale::driver
