#pragma once
// What a test needs of its process on POSIX systems and on Windows alike: its environment and its id.

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace xscale::fakes {

inline void setVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unsetVariable(const char* name) {
#if defined(_WIN32)
    // Setting a variable to the empty text removes it on Windows.
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

inline int processId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

} // namespace xscale::fakes
