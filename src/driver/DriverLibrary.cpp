#include "driver/DriverLibrary.h"

#include "driver/DriverListText.h"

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
// QZT_DataIn: static_assert(std::is_same_v<decltype(&QZT_DataIn), int32_t(XSCALE_DRIVER_CONVENTION*)(
//     int32_t* samples, int32_t count, int32_t handle)>, "QZT_DataIn is not declared in the ...");
#define XSCALE_CHECK_CONVENTION(result, name, method, parameters, arguments)                                 \
    static_assert(std::is_same_v<decltype(&name), result(XSCALE_DRIVER_CONVENTION*) parameters>,             \
                  #name " is not declared in the library's calling convention");
QZT_DRIVER_FUNCTIONS(XSCALE_CHECK_CONVENTION)
#undef XSCALE_CHECK_CONVENTION
#undef XSCALE_DRIVER_CONVENTION

// Whether `arguments`, "(text, length, handle)", names the parameters of `parameters`, "(char* text,
// int32_t length, int32_t handle)", in their order: each call below passes every argument in its place.
constexpr bool argumentsNameParameters(std::string_view parameters, std::string_view arguments) {
    const std::size_t count = list::entryCount(parameters);
    if (list::entryCount(arguments) != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = list::declaredName(list::entry(parameters, i));
        if (name.empty() || name != list::entry(arguments, i)) {
            return false;
        }
    }
    return true;
}
static_assert(argumentsNameParameters("(int32_t count, int32_t handle)", "( count,handle )"));
static_assert(!argumentsNameParameters("(int32_t count, int32_t handle)", "(handle, count)"));
static_assert(!argumentsNameParameters("(int32_t count, int32_t handle)", "(count)"));
static_assert(!argumentsNameParameters("(int32_t, int32_t handle)", "(int32_t, handle)"));
// QZT_DataIn: static_assert(argumentsNameParameters("(int32_t* samples, int32_t count, int32_t handle)",
//     "(samples, count, handle)"), "the arguments of QZT_DataIn in QZT_DRIVER_FUNCTIONS do not ...");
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

LibraryFacts DriverLibrary::facts() const {
    LibraryFacts facts;
    if (!library_) {
        return facts;
    }
    facts.path = library_->path();
    facts.version = fileVersion(facts.path);
    for (std::size_t i = 0; i < kDriverFunctions; ++i) {
        facts.found[i] = library_->symbol(kDriverFunctionNames[i]) != nullptr;
    }
    return facts;
}

// The binding's methods, each calling its library function through the address that bound() looked up:
// QZT_DataIn: int32_t DriverLibrary::dataIn(int32_t* samples, int32_t count, int32_t handle) {
//     return bound(dataIn_, "QZT_DataIn")(samples, count, handle); }
#define XSCALE_DRIVER_CALL(result, name, method, parameters, arguments)                                      \
    result DriverLibrary::method parameters {                                                                \
        return bound(method##_, #name) arguments;                                                            \
    }
QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_CALL)
#undef XSCALE_DRIVER_CALL

} // namespace xscale::driver
