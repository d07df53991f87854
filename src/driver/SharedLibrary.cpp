#include "driver/SharedLibrary.h"

#if defined(_WIN32)
#include "driver/PeHeader.h"

#include <windows.h>
#include <winver.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace xscale::driver {

#if defined(_WIN32)

namespace {

std::string utf8(const std::wstring& wide) {
    std::string text;
    if (!wide.empty()) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                             0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                            nullptr, nullptr);
    }
    return text;
}

// The file a module of this process was loaded from; the program's own for null.
std::filesystem::path moduleFile(HMODULE module) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return std::filesystem::path(std::wstring(path.data(), length));
        }
        path.resize(path.size() * 2);
    }
}

// The system's own text for an error, in the user's language, without its closing line break.
std::string systemText(DWORD code, const std::string& fileName) {
    wchar_t* buffer = nullptr;
    // Inserts ignored: a system message may name more of them than anyone could pass.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring wide = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) {
        wide.pop_back();
    }
    std::string text = utf8(wide);
    // "%1 is not a valid Win32 application.": the one insert these messages name is the file.
    for (std::size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + fileName.size())) {
        text.replace(at, 2, fileName);
    }
    return text;
}

int x86Bits(PeMachine machine) {
    return machine == PeMachine::X86 ? 32 : machine == PeMachine::X64 ? 64 : 0;
}

// Only a full path is looked at: a relative one would name a file in the working directory.
bool isFile(const std::filesystem::path& path) {
    std::error_code noSuchFile;
    return path.is_absolute() && std::filesystem::is_regular_file(path, noSuchFile);
}

// The system's folder of libraries, which the search after the program's own folder looks in (to a
// 32-bit program on 64-bit Windows the file system shows SysWOW64 under its name).
std::filesystem::path systemDirectory() {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(std::wstring(path, length))
                                           : std::filesystem::path();
}

// Whether the loader finds a library that `library` imports where it looks for one: among the loaded
// modules, beside the library or the program, or in the system's folder. API sets ("api-ms-win-…") are
// parts of Windows that no folder holds.
bool importFound(const std::string& name, const std::filesystem::path& library,
                 const std::filesystem::path& programDirectory) {
    const auto startsWith = [&name](std::string_view prefix) {
        return name.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), name.begin(), [](char lower, char c) {
                   return lower == static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
               });
    };
    const std::filesystem::path file(name);
    return startsWith("api-") || startsWith("ext-") || GetModuleHandleW(file.wstring().c_str()) != nullptr ||
           isFile(library.parent_path() / file) || isFile(programDirectory / file) ||
           isFile(systemDirectory() / file);
}

} // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::filesystem::path& programDirectory,
                                                   const std::string& fileName, LoadFailure& failure) {
    const std::filesystem::path besideProgram = programDirectory / fileName;
    // A full path with DLL_LOAD_DIR resolves the library's own dependencies beside it; the bare name
    // searches the application folder and System32, never the working directory.
    HMODULE module = LoadLibraryExW(besideProgram.wstring().c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module) {
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(module));
    }
    const DWORD besideError = GetLastError();
    module = LoadLibraryExW(std::filesystem::path(fileName).wstring().c_str(), nullptr,
                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module) {
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(module));
    }
    const DWORD searchError = GetLastError();
    // A library beside the program that would not load says more than the search after it.
    const bool beside = isFile(besideProgram);
    failure.code = beside ? besideError : searchError;
    failure.text = systemText(failure.code, fileName);
    const int bits = beside ? x86Bits(peMachine(besideProgram)) : 0;
    failure.libraryBits = bits != kProgramBits ? bits : 0;
    // The same error for a file that is there: one of its own imports is missing.
    const std::filesystem::path found = beside ? besideProgram : systemDirectory() / fileName;
    if (failure.code == ERROR_MOD_NOT_FOUND && isFile(found)) {
        failure.foundAt = found;
        for (const std::string& name : peImports(found)) {
            if (!importFound(name, found, programDirectory)) {
                failure.missingImports.push_back(name);
            }
        }
    }
    return nullptr;
}

SharedLibrary::~SharedLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::filesystem::path SharedLibrary::path() const {
    return moduleFile(static_cast<HMODULE>(handle_));
}

bool librariesCarryVersions() {
    return true;
}

std::optional<FileVersion> fileVersion(const std::filesystem::path& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.wstring().c_str(), &ignored);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> resource(size);
    void* found = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(file.wstring().c_str(), 0, size, resource.data()) ||
        !VerQueryValueW(resource.data(), L"\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    if (fixed->dwSignature != VS_FFI_SIGNATURE) {
        return std::nullopt;
    }
    FileVersion version;
    version.numbers = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                       HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
    // The strings are kept under a language and code page, the first pair the resource lists.
    if (VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &found, &length) &&
        length >= 2 * sizeof(WORD)) {
        const auto* translation = static_cast<const WORD*>(found);
        std::wstring key = L"\\StringFileInfo\\";
        for (const WORD part : {translation[0], translation[1]}) {
            for (int shift = 12; shift >= 0; shift -= 4) {
                key += L"0123456789abcdef"[(part >> shift) & 0xF];
            }
        }
        key += L"\\FileVersion";
        if (VerQueryValueW(resource.data(), key.c_str(), &found, &length) && length > 0) {
            const auto* text = static_cast<const wchar_t*>(found);
            version.text = utf8(std::wstring(text, wcsnlen(text, length)));
        }
    }
    return version;
}

std::filesystem::path executableDirectory() {
    return moduleFile(nullptr).parent_path();
}

#else

std::unique_ptr<SharedLibrary> SharedLibrary::load(const std::filesystem::path& programDirectory,
                                                   const std::string& fileName, LoadFailure& failure) {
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
            failure.text = besideError + "; " + (error ? error : "");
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

std::filesystem::path SharedLibrary::path() const {
    // The loader's own record: the file it found, whichever of the two names found it.
    const link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    return std::filesystem::path(map->l_name);
}

bool librariesCarryVersions() {
    return false;
}

std::optional<FileVersion> fileVersion(const std::filesystem::path&) {
    return std::nullopt;
}

std::filesystem::path executableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

#endif

} // namespace xscale::driver
