// Binds the driver as xscale does, from its own folder, and opens device 0. Built into a folder that holds
// no driver, so a test can start it in a folder that does and see which library it takes.
// Usage: bind_driver <report file>. The report is one line: "opened <handle>", or
// "DriverBindingError|<file>|<function>|<error number>|<library's width if not ours, else 0>|<where it was
// found, if a library it needs was not>|<the imports missing, each followed by a space>|<text>".

#include "driver/DriverLibrary.h"

#include <fstream>
#include <iostream>

using xscale::driver::DriverBindingError;
using xscale::driver::DriverLibrary;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bind_driver <report file>\n";
        return 2;
    }
    std::ofstream report(argv[1]);
    DriverLibrary driver(xscale::driver::executableDirectory());
    try {
        const int32_t handle = driver.openDevice(0);
        report << "opened " << handle << '\n';
    } catch (const DriverBindingError& error) {
        const xscale::driver::LoadFailure& failure = error.failure();
        report << "DriverBindingError|" << error.fileName() << '|' << error.function() << '|' << failure.code
               << '|' << failure.libraryBits << '|' << failure.foundAt.string() << '|';
        for (const std::string& name : failure.missingImports) {
            report << name << ' ';
        }
        report << '|' << failure.text << '\n';
    }
    return report ? 0 : 1;
}
