#include "driver/DriverLibrary.h"

#include <string_view>
#include <type_traits>

namespace xscale::driver {

namespace {

// The maker's 32-bit library is __stdcall. Called in the C convention it would leave the stack off by
// its arguments' bytes after every call, and the other way round crash at once; so the pointers the
// binding calls through are held here to the convention spelt out, not to QztDriver.h's QZT_CALL.
#if defined(_WIN32) && !defined(_WIN64)
#define XSCALE_DRIVER_CONVENTION __stdcall
#else
#define XSCALE_DRIVER_CONVENTION
#endif
#define XSCALE_CHECK_CONVENTION(result, name, method, parameters, arguments)                                 \
    static_assert(std::is_same_v<decltype(&name), result(XSCALE_DRIVER_CONVENTION*) parameters>,             \
                  #name " is not declared in the library's calling convention");
QZT_DRIVER_FUNCTIONS(XSCALE_CHECK_CONVENTION)
#undef XSCALE_CHECK_CONVENTION
#undef XSCALE_DRIVER_CONVENTION

// Whether `arguments`, "(text, length, handle)", names the parameters of `parameters`, "(char* text,
// int32_t length, int32_t handle)", in their order: each call below passes every argument in its place.
constexpr bool argumentsNameParameters(std::string_view parameters, std::string_view arguments) {
    const auto trimmed = [](std::string_view text) {
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        while (!text.empty() && text.back() == ' ') {
            text.remove_suffix(1);
        }
        return text;
    };
    const auto isNameCharacter = [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    parameters = trimmed(parameters.substr(1, parameters.size() - 2));
    arguments = trimmed(arguments.substr(1, arguments.size() - 2));
    if (parameters.empty() || arguments.empty()) {
        return parameters.empty() && arguments.empty();
    }
    while (true) {
        const std::size_t parameterEnd = parameters.find(',');
        const std::size_t argumentEnd = arguments.find(',');
        const std::string_view parameter = trimmed(parameters.substr(0, parameterEnd));
        std::size_t nameStart = parameter.size();
        while (nameStart > 0 && isNameCharacter(parameter[nameStart - 1])) {
            --nameStart;
        }
        if (nameStart == 0 || parameter.substr(nameStart) != trimmed(arguments.substr(0, argumentEnd))) {
            return false;
        }
        if (parameterEnd == std::string_view::npos || argumentEnd == std::string_view::npos) {
            return parameterEnd == argumentEnd;
        }
        parameters.remove_prefix(parameterEnd + 1);
        arguments.remove_prefix(argumentEnd + 1);
    }
}
#define XSCALE_CHECK_ARGUMENTS(result, name, method, parameters, arguments)                                  \
    static_assert(argumentsNameParameters(#parameters, #arguments),                                          \
                  "the arguments of " #name " in QZT_DRIVER_FUNCTIONS do not name its parameters in order");
QZT_DRIVER_FUNCTIONS(XSCALE_CHECK_ARGUMENTS)
#undef XSCALE_CHECK_ARGUMENTS

std::string loadFailureText(const std::string& fileName, const LoadFailure& failure) {
    if (failure.libraryBits != 0) {
        return "cannot load " + fileName + ": it is a " + std::to_string(failure.libraryBits) +
               "-bit library, and this program is " + std::to_string(kProgramBits) + "-bit";
    }
    return "cannot load " + fileName + ": " + failure.text +
           (failure.code != 0 ? " (error " + std::to_string(failure.code) + ")" : "");
}

} // namespace

DriverBindingError::DriverBindingError(std::string fileName, LoadFailure failure)
    : std::runtime_error(loadFailureText(fileName, failure)), fileName_(std::move(fileName)),
      failure_(std::move(failure)) {}

DriverBindingError::DriverBindingError(std::string fileName, std::string function)
    : std::runtime_error(fileName + " has no function " + function), fileName_(std::move(fileName)),
      function_(std::move(function)) {}

DriverLibrary::DriverLibrary(std::filesystem::path programDirectory)
    : programDirectory_(std::move(programDirectory)) {}

template <typename Function> Function DriverLibrary::bound(Function& slot, const char* name) {
    if (!slot) {
        if (!library_) {
            LoadFailure failure;
            library_ = SharedLibrary::load(programDirectory_, kDriverFileName, failure);
            if (!library_) {
                throw DriverBindingError(kDriverFileName, std::move(failure));
            }
        }
        void* address = library_->symbol(name);
        if (!address) {
            throw DriverBindingError(kDriverFileName, name);
        }
        slot = reinterpret_cast<Function>(address);
    }
    return slot;
}

#define XSCALE_DRIVER_CALL(result, name, method, parameters, arguments)                                      \
    result DriverLibrary::method parameters {                                                                \
        return bound(method##_, #name) arguments;                                                            \
    }
QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_CALL)
#undef XSCALE_DRIVER_CALL

} // namespace xscale::driver
