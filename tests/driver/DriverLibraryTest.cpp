/*
 * Runs the driver binding against small test libraries, each in its own subfolder of the test
 * drivers folder, and checks which file it loads, when it does so and what its errors say. The
 * fixture gives each test a scratch folder and names a log file in it through an environment
 * variable. The test libraries write one line there for each driver function called, so a test
 * compares the whole log to prove which calls arrived, in which order and with which arguments.
 */
#include "driver/DriverLibrary.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using xscale::driver::DriverBindingError;
using xscale::driver::DriverLibrary;
using xscale::driver::kDriverFileName;
using xscale::driver::kDriverFunctionNames;
using xscale::driver::kDriverFunctions;
using xscale::driver::LibraryFacts;
using xscale::fakes::processId;
using xscale::fakes::setVariable;
using xscale::fakes::unsetVariable;

namespace {

// Absolute, since Windows binds a library by a path with its drive.
const fs::path kDrivers = fs::absolute(XSCALE_TEST_DRIVERS_DIR);

class DriverLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = fs::temp_directory_path() / ("xscale-driver-test-" + std::to_string(processId()));
        // Process ids are soon reused under Wine: a crashed run may have left the folder behind.
        fs::remove_all(scratch_);
        // Creates the scratch folder as well, which the log needs as its parent. Nothing is ever
        // put into "empty", so it serves as a program folder without a driver.
        fs::create_directories(scratch_ / "empty");
        log_ = scratch_ / "calls.log";
        setVariable("XSCALE_TEST_DRIVER_LOG", log_.string());
    }
    void TearDown() override {
        unsetVariable("XSCALE_TEST_DRIVER_LOG");
        fs::remove_all(scratch_);
    }
    // Gives an empty string when the log does not exist, since the stream then yields nothing.
    // Comparing with "" thus covers a driver that was never called.
    std::string loggedCalls() const {
        std::ifstream file(log_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path scratch_;
    fs::path log_;
};

} // namespace

TEST_F(DriverLibraryTest, BindsTheLibraryBesideTheProgramAndPassesArgumentsThrough) {
    DriverLibrary driver(kDrivers / "logging");
    EXPECT_EQ(driver.openDevice(0), 5);
    char text[64] = {};
    driver.getDeviceDescriptor(text, 64, 5);
    EXPECT_STREQ(text, "LOGDRIVER8 eight channels");
    // One element longer than the count passed below: index 2 is the last the driver may fill, and
    // index 3 must keep its 0. The expected 1 << 20 (1048576) does not fit in 16 bits, so a
    // narrowed sample would show.
    int32_t samples[4] = {};
    driver.dataIn(samples, 3, 5);
    EXPECT_EQ(samples[2], 1 << 20);
    EXPECT_EQ(samples[3], 0);
    EXPECT_EQ(loggedCalls(),
              "QZT_OpenDevice(0)\nQZT_GetDeviceDescriptor(text, 64, 5)\nQZT_DataIn(samples, 3, 5)\n");
}

TEST_F(DriverLibraryTest, LoadsNothingUntilTheFirstCall) {
    // The library is beside the program when the binding is made, and gone by its first call: a
    // binding that had loaded it already would still answer.
    const fs::path beside = scratch_ / "beside";
    fs::create_directories(beside);
    fs::copy_file(kDrivers / "logging" / kDriverFileName, beside / kDriverFileName);
    DriverLibrary driver(beside);
    fs::remove(beside / kDriverFileName);
    EXPECT_THROW(driver.openDevice(0), DriverBindingError);
    EXPECT_EQ(loggedCalls(), "");
}

TEST_F(DriverLibraryTest, AMissingLibraryIsAnErrorThatNamesTheFile) {
    DriverLibrary driver(scratch_ / "empty");
    try {
        driver.openDevice(0);
        FAIL() << "no error";
    } catch (const DriverBindingError& error) {
        EXPECT_EQ(error.fileName(), kDriverFileName);
        // An empty function name tells a library that could not be loaded from one that lacks a
        // function.
        EXPECT_TRUE(error.function().empty());
    }
}

TEST_F(DriverLibraryTest, ALibraryInTheWorkingDirectoryOnlyIsNotLoaded) {
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back below. The check in
    // between is an EXPECT, which carries on after a failure; an ASSERT would return first and
    // leave later tests in this folder.
    fs::current_path(kDrivers / "logging");
    DriverLibrary driver(scratch_ / "empty");
    EXPECT_THROW(driver.openDevice(0), DriverBindingError);
    fs::current_path(before);
    EXPECT_EQ(loggedCalls(), "");
}

TEST_F(DriverLibraryTest, AMissingFunctionIsAnErrorThatNamesItWhileTheOthersStillWork) {
    DriverLibrary driver(kDrivers / "without-QZT_DataIn");
    EXPECT_EQ(driver.openDevice(0), 5);
    int32_t samples[1] = {};
    try {
        driver.dataIn(samples, 1, 5);
        FAIL() << "no error";
    } catch (const DriverBindingError& error) {
        EXPECT_EQ(error.function(), "QZT_DataIn");
        EXPECT_EQ(error.fileName(), kDriverFileName);
        EXPECT_EQ(error.what(), std::string(kDriverFileName) + " has no function QZT_DataIn");
    }
    // Called after the failed look-up, to show that one missing function does not spoil the
    // binding for the rest.
    EXPECT_EQ(driver.closeDevice(5), 0);
    EXPECT_EQ(loggedCalls(), "QZT_OpenDevice(0)\nQZT_CloseDevice(5)\n");
}

// The report's look-up: where the library was loaded from and which functions it has, asked without
// binding any, so that a missing one is named there rather than ending the program.
TEST_F(DriverLibraryTest, ItsFactsNameTheFileLoadedAndEachFunctionItHas) {
    DriverLibrary driver(kDrivers / "without-QZT_DataIn");
    EXPECT_TRUE(driver.facts().path.empty()) << "nothing is loaded before the first call";
    EXPECT_EQ(driver.openDevice(0), 5);
    const LibraryFacts facts = driver.facts();
    // Compares the files themselves, as the same file may be spelled differently in the two paths.
    EXPECT_TRUE(fs::equivalent(facts.path, kDrivers / "without-QZT_DataIn" / kDriverFileName)) << facts.path;
    // The flags follow the order of the name list, so index i means the same function in both.
    for (std::size_t i = 0; i < kDriverFunctions; ++i) {
        EXPECT_EQ(facts.found[i], std::string(kDriverFunctionNames[i]) != "QZT_DataIn")
            << kDriverFunctionNames[i];
    }
    EXPECT_FALSE(facts.version) << "the test library has no version resource";
    int32_t samples[1] = {};
    EXPECT_THROW(driver.dataIn(samples, 1, 5), DriverBindingError);
    EXPECT_EQ(loggedCalls(), "QZT_OpenDevice(0)\n") << "looking a function up calls none";
}
