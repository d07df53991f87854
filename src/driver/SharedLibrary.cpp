#include "driver/SharedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <vector>

namespace xscale::driver {

#if defined(_WIN32)

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::filesystem::path& programDirectory,
                                                   const std::string& fileName, std::string& failure) {
    const std::filesystem::path besideProgram = programDirectory / fileName;
    // A full path with DLL_LOAD_DIR resolves the library's own dependencies beside it; the bare name
    // searches the application folder and System32, never the working directory.
    HMODULE module = LoadLibraryExW(besideProgram.wstring().c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) {
        module = LoadLibraryExW(std::filesystem::path(fileName).wstring().c_str(), nullptr,
                                LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    if (!module) {
        failure = "LoadLibraryExW failed with error " + std::to_string(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(module));
}

SharedLibrary::~SharedLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::filesystem::path executableDirectory() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return std::filesystem::path(std::wstring(path.data(), length)).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

#else

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::filesystem::path& programDirectory,
                                                   const std::string& fileName, std::string& failure) {
    // The full path beside the program first; then the bare name, which dlopen looks up in the
    // system's library locations (a name without a slash is never taken from the working directory).
    void* handle = programDirectory.empty()
                       ? nullptr
                       : dlopen((programDirectory / fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror's text lasts only until the next dl call, so it is copied at once.
        const char* error = dlerror();
        const std::string besideError = error ? error : "";
        handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = dlerror();
            failure = besideError + "; " + (error ? error : "");
            return nullptr;
        }
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() {
    dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::filesystem::path executableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

#endif

} // namespace xscale::driver
