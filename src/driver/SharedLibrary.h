#pragma once
// A shared library bound at run time, found only where the program's own files are or where the
// system keeps its libraries: never in the current working directory, so a folder the user happens to
// start the program in cannot supply code.

#include <filesystem>
#include <memory>
#include <string>

namespace xscale::driver {

class SharedLibrary {
public:
    // Loads fileName from programDirectory, else from the system's standard library locations.
    // Returns null when neither has it; `failure` then says what the system reported.
    static std::unique_ptr<SharedLibrary> load(const std::filesystem::path& programDirectory,
                                               const std::string& fileName, std::string& failure);

    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported function, or null.
    void* symbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// The folder that holds the running program's executable.
std::filesystem::path executableDirectory();

} // namespace xscale::driver
