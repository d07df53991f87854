#pragma once
// The maker's driver library, bound by name on first use: the library is loaded at the first call of
// any of its functions, and each function is looked up at its own first call. A library or function
// that cannot be found throws DriverBindingError, which the window turns into a message and an exit.

#include "driver/DriverApi.h"
#include "driver/QztDriver.h"
#include "driver/SharedLibrary.h"
#include "driver/TimedDriver.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace xscale::driver {

class DriverBindingError : public std::runtime_error {
public:
    // The library could not be loaded.
    DriverBindingError(std::string fileName, LoadFailure failure);
    // The library has no function of that name.
    DriverBindingError(std::string fileName, std::string function);

    const std::string& fileName() const { return fileName_; }
    // Empty when the library itself could not be loaded.
    const std::string& function() const { return function_; }
    // Why the library could not be loaded.
    const LoadFailure& failure() const { return failure_; }

private:
    std::string fileName_;
    std::string function_;
    LoadFailure failure_;
};

// What the binding knows of the library it loaded, for the driver's report.
struct LibraryFacts {
    std::filesystem::path path;         // the file loaded; empty before the library is
    std::optional<FileVersion> version; // its version resource, if it has one
    // Whether the library has each function of the list, by DriverFunction.
    std::array<bool, kDriverFunctions> found{};
};

class DriverLibrary final : public DriverApi {
public:
    // Looks for the library beside the program (programDirectory), then in the system's locations.
    explicit DriverLibrary(std::filesystem::path programDirectory);

    // QZT_DataIn: int32_t dataIn(int32_t* samples, int32_t count, int32_t handle) override;
#define XSCALE_DRIVER_METHOD(result, name, method, parameters, arguments) result method parameters override;
    QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_METHOD)
#undef XSCALE_DRIVER_METHOD

    // The library as loaded, each function looked up afresh: a look-up of its own, which finds or does not
    // find a function and never throws, as a call's binding of a missing one does. Loads nothing.
    LibraryFacts facts() const;

private:
    template <typename Function> Function bound(Function& slot, const char* name);

    std::filesystem::path programDirectory_;
    std::unique_ptr<SharedLibrary> library_;

    // Each function's address, once it has been looked up.
    // QZT_DataIn: decltype(&QZT_DataIn) dataIn_ = nullptr;
#define XSCALE_DRIVER_SLOT(result, name, method, parameters, arguments) decltype(&name) method##_ = nullptr;
    QZT_DRIVER_FUNCTIONS(XSCALE_DRIVER_SLOT)
#undef XSCALE_DRIVER_SLOT
};

} // namespace xscale::driver
