// The driver binding as it runs on Windows: LoadLibraryExW's search (beside the program, never the working
// directory), GetProcAddress by plain name, texts in the ANSI code page through WideCharToMultiByte and
// back, and the sample buffer through the simulated device's DLL. Runs under Wine in CI.

#include "driver/DriverLibrary.h"
#include "driver/PeHeader.h"
#include "driver/TextPassing.h"

#include "SimEnvironment.h"
#include "TestEnvironment.h"
#include "TestValues.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using xscale::driver::AnsiCodePage;
using xscale::driver::DriverBindingError;
using xscale::driver::DriverLibrary;
using xscale::driver::executableDirectory;
using xscale::driver::FixedText;
using xscale::driver::kDriverFileName;
using xscale::driver::passText;
using xscale::fakes::setVariable;
using xscale::fakes::unsetVariable;

namespace {

// The build folder's layout (see tests/driver/CMakeLists.txt): bin/ holds this program and the
// simulated device.
fs::path buildFolder() {
    return executableDirectory().parent_path();
}
fs::path testDriver(const char* folder) {
    return buildFolder() / "test-drivers" / folder;
}

// An entry value that no 24-bit sample can take, to show what a call left untouched.
constexpr int32_t kUntouched = 0x7A7A7A7A;

// The exact raw level of channel c with QZT_SIM_SIGNAL=dc: (c + 1) * 0.25 V, 2^23 being 5.16 V.
int32_t dcLevel(int channel) {
    return xscale::fakes::rawFromVolts((channel + 1) * 0.25);
}

// Read as text, so the CR LF that the programs' text-mode files write reads as one '\n'.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `program` with one argument, in the current folder and with this process's environment, and
// returns its exit code once it has ended.
DWORD run(const fs::path& program, const fs::path& argument) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\" \"" + argument.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        return STILL_ACTIVE;
    }
    if (WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << program << " did not end";
        TerminateProcess(process.hProcess, 1);
    }
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

class WindowsDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        workingDirectory_ = fs::current_path();
        scratch_ =
            fs::temp_directory_path() / ("xscale-windows-test-" + std::to_string(GetCurrentProcessId()));
        // Wine's process ids are small and soon reused: a crashed run may have left the folder behind.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        log_ = scratch_ / "calls.log";
        setVariable("XSCALE_TEST_DRIVER_LOG", log_.string());
        xscale::fakes::unsetSimSettings();
    }
    void TearDown() override {
        fs::current_path(workingDirectory_);
        unsetVariable("XSCALE_TEST_DRIVER_LOG");
        xscale::fakes::unsetSimSettings();
        fs::remove_all(scratch_);
    }

    fs::path workingDirectory_;
    fs::path scratch_;
    fs::path log_;
};

} // namespace

TEST_F(WindowsDriverTest, FindsTheSimulatedDeviceBesideTheProgramAndBindsEveryFunctionByItsName) {
    ASSERT_TRUE(fs::exists(executableDirectory() / "xscale_windows_tests.exe")) << executableDirectory();
    setVariable("QZT_SIM_REALTIME", "0");
    const AnsiCodePage codePage = AnsiCodePage::system();
    DriverLibrary driver(executableDirectory());

    const int32_t handle = driver.openDevice(0);
    ASSERT_GT(handle, 0);
    FixedText descriptor(64);
    EXPECT_EQ(passText(descriptor, codePage,
                       [&](char* text, int32_t length) {
                           return driver.getDeviceDescriptor(text, length, handle);
                       }),
              0);
    EXPECT_EQ(descriptor.shown(), u"QZT-DAQ-04 USB 24-bit (simulated)");
    EXPECT_EQ(driver.configure(32000, 0, handle), 0);
    EXPECT_EQ(driver.timeOut(5000, handle), 0);
    EXPECT_EQ(driver.start(handle), 0);
    int32_t samples[8] = {};
    EXPECT_EQ(driver.dataIn(samples, 8, handle), 0);
    EXPECT_EQ(driver.stop(handle), 0);
    FixedText user(500);
    user.assign(u"Thie is a VB test.");
    EXPECT_EQ(
        passText(user, codePage,
                 [&](char* text, int32_t length) { return driver.setUserInformation(text, length, handle); }),
        0);
    FixedText information(2048);
    EXPECT_EQ(passText(information, codePage,
                       [&](char* text, int32_t length) {
                           return driver.getDeviceInformation(text, length, handle);
                       }),
              0);
    EXPECT_TRUE(information.shown().ends_with(u"\r\nUser information: Thie is a VB test."));
    EXPECT_EQ(driver.getDeviceId(handle), 0x515A);
    EXPECT_EQ(driver.resetDevice(handle), 0);
    EXPECT_EQ(driver.closeDevice(handle), 0);
    EXPECT_LT(driver.getDeviceId(handle), 0) << "the close reached the device";
}

// What the driver's report says of the library: the DLL it loaded, its version resource as the file's
// Details show it, and every function found; a DLL without a resource, or no file, has no version.
TEST_F(WindowsDriverTest, TheReportReadsTheSimulatedDevicesVersionResourceBackFromItsDll) {
    DriverLibrary driver(executableDirectory());
    const int32_t handle = driver.openDevice(0);
    ASSERT_GT(handle, 0);
    driver.closeDevice(handle);
    const xscale::driver::LibraryFacts facts = driver.facts();
    EXPECT_TRUE(fs::equivalent(facts.path, executableDirectory() / kDriverFileName)) << facts.path;
    EXPECT_TRUE(facts.path.is_absolute());
    ASSERT_TRUE(facts.version);
    EXPECT_EQ(facts.version->numbers,
              (std::array<uint16_t, 4>{XSCALE_VERSION_MAJOR, XSCALE_VERSION_MINOR, XSCALE_VERSION_PATCH, 0}));
    EXPECT_EQ(facts.version->text, XSCALE_VERSION " simulated");
    EXPECT_TRUE(std::all_of(facts.found.begin(), facts.found.end(), [](bool found) { return found; }));

    EXPECT_FALSE(xscale::driver::fileVersion(testDriver("logging") / kDriverFileName));
    EXPECT_FALSE(xscale::driver::fileVersion(scratch_ / "absent.dll"));
}

// In a process of its own, since a library already loaded under the same name would answer for it: the
// binding program lives in a folder without a driver and is started in a folder that holds one.
TEST_F(WindowsDriverTest, ALibraryInTheWorkingDirectoryOnlyIsNotLoaded) {
    const fs::path program = buildFolder() / "no-driver" / "bind_driver.exe";
    const fs::path logging = testDriver("logging") / kDriverFileName;
    const fs::path report = scratch_ / "report.txt";
    ASSERT_FALSE(fs::exists(program.parent_path() / kDriverFileName));

    // The same program with the logging driver beside it binds that one, and the log shows it.
    const fs::path beside = scratch_ / "beside";
    fs::create_directories(beside);
    fs::copy_file(program, beside / program.filename());
    fs::copy_file(logging, beside / kDriverFileName);
    ASSERT_EQ(run(beside / program.filename(), report), 0u);
    EXPECT_EQ(contentsOf(report), "opened 5\n");
    EXPECT_EQ(contentsOf(log_), "QZT_OpenDevice(0)\n");
    fs::remove(log_);

    const fs::path decoy = scratch_ / "decoy";
    fs::create_directories(decoy);
    fs::copy_file(logging, decoy / kDriverFileName);
    fs::current_path(decoy);
    ASSERT_EQ(run(program, report), 0u);
    EXPECT_TRUE(contentsOf(report).starts_with("DriverBindingError|QZT Driver _STD.dll||"))
        << contentsOf(report);
    EXPECT_FALSE(fs::exists(log_)) << contentsOf(log_);
}

// In a process of its own beside each library, for the same reason as above. A library of the other
// width is told by its header, since the loader's error does not say which width it met; one that is
// there but needs a library that is not, by where it was found and the import that is missing; any
// other failure by the system's own text and its number.
TEST_F(WindowsDriverTest, ALibraryThatWillNotLoadSaysWhy) {
    const fs::path program = buildFolder() / "no-driver" / "bind_driver.exe";
    const fs::path report = scratch_ / "report.txt";
    const auto reportBeside = [&](const char* folderName, const std::function<void(const fs::path&)>& put) {
        const fs::path folder = scratch_ / folderName;
        fs::create_directories(folder);
        fs::copy_file(program, folder / program.filename());
        put(folder / kDriverFileName);
        EXPECT_EQ(run(folder / program.filename(), report), 0u);
        return contentsOf(report);
    };
    const std::string otherWidth = sizeof(void*) == 4 ? "64" : "32";
    const struct {
        const char* folder;
        std::function<void(const fs::path&)> put;
        std::string expected; // the report's start; the system's text follows, but for the other width
        std::string alsoHas = {};
    } cases[] = {
        {"other-width",
         [](const fs::path& library) { fs::copy_file(testDriver("other-width") / kDriverFileName, library); },
         "193|" + otherWidth + "|||"},
        {"garbage", [](const fs::path& library) { std::ofstream(library) << "MZ, but no library"; },
         "193|0|||"},
        {"lacking-import",
         [](const fs::path& library) { fs::copy_file(testDriver("lacking-import") / kDriverFileName, library); },
         "126|0|", std::string("\\lacking-import\\") + kDriverFileName + "|xscale-absent.dll |"},
        {"empty", [](const fs::path&) {}, "126|0|||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string text = reportBeside(c.folder, c.put);
        const std::string expected = "DriverBindingError|QZT Driver _STD.dll||" + c.expected;
        EXPECT_TRUE(text.starts_with(expected)) << text;
        EXPECT_NE(text.find(c.alsoHas), std::string::npos) << text;
        // The system's text, whole, with the file's name for its insert.
        EXPECT_GT(text.size(), expected.size() + 1) << text;
        EXPECT_EQ(text.find("%1"), std::string::npos) << text;
    }
}

TEST(WindowsPeHeader, TellsTheSimulatedDeviceOfThisWidthFromALibraryOfTheOther) {
    using xscale::driver::PeMachine;
    const PeMachine thisWidth = sizeof(void*) == 4 ? PeMachine::X86 : PeMachine::X64;
    const PeMachine otherWidth = sizeof(void*) == 4 ? PeMachine::X64 : PeMachine::X86;
    EXPECT_EQ(xscale::driver::peMachine(executableDirectory() / kDriverFileName), thisWidth);
    EXPECT_EQ(xscale::driver::peMachine(testDriver("other-width") / kDriverFileName), otherWidth);
}

TEST(WindowsPeHeader, ReadsTheLibrariesThatALinkedLibraryImports) {
    const std::vector<std::string> imports =
        xscale::driver::peImports(testDriver("lacking-import") / kDriverFileName);
    EXPECT_NE(std::find(imports.begin(), imports.end(), "xscale-absent.dll"), imports.end());
    EXPECT_NE(std::find(imports.begin(), imports.end(), "KERNEL32.dll"), imports.end());
    // The other width's headers, PE32+ beside PE32 or the reverse.
    const std::vector<std::string> otherWidth =
        xscale::driver::peImports(testDriver("other-width") / kDriverFileName);
    EXPECT_NE(std::find(otherWidth.begin(), otherWidth.end(), "KERNEL32.dll"), otherWidth.end());
}

// Under LC_ALL=C Wine's ANSI code page is 1252; the system case below expects its bytes.
TEST(WindowsCodePage, TheSystemCodePageUnderWineWithTheCLocaleIs1252) {
    RecordProperty("ansi_code_page", static_cast<int>(GetACP()));
    EXPECT_EQ(GetACP(), 1252u);
}

namespace {

struct CodePageCase {
    const char* codePage; // empty: the system's
    std::u16string text;
    std::string bytes;
    friend void PrintTo(const CodePageCase& c, std::ostream* out) {
        *out << (*c.codePage ? c.codePage : "CP_ACP");
    }
};

class WindowsCodePages : public ::testing::TestWithParam<CodePageCase> {};

} // namespace

// The driver sees the code page's bytes and a terminator after them, and the text comes back whole.
TEST_P(WindowsCodePages, TextsCrossToTheDriverInTheCodePageAndBack) {
    const CodePageCase& c = GetParam();
    FixedText text(c.text.size());
    text.assign(c.text);
    std::string seen;
    int32_t seenLength = 0;
    passText(text, AnsiCodePage(c.codePage), [&](char* buffer, int32_t length) {
        seen = buffer;
        seenLength = length;
        return 0;
    });
    EXPECT_EQ(seen, c.bytes);
    EXPECT_EQ(seenLength, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(text.characters(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsCodePages,
    ::testing::Values(CodePageCase{"", u"caf\u00e9 \u00b5V \u00b15",
                                   "caf\xe9 \xb5V \xb1"
                                   "5"},
                      CodePageCase{"1252", u"\u20ac 2\u00b0", "\x80 2\xb0"},
                      // Two bytes a character: the buffer is longer than the length the driver is given.
                      CodePageCase{"936", u"\u4e2d\u6587AB",
                                   "\xd6\xd0\xce\xc4"
                                   "AB"},
                      CodePageCase{"936", u"\u672a\u68c0\u6d4b\u5230\u786c\u4ef6\uff01",
                                   "\xce\xb4\xbc\xec\xb2\xe2\xb5\xbd\xd3\xb2\xbc\xfe\xa3\xa1"}));

TEST(WindowsCodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    FixedText text(4);
    text.assign(u"a\u4e2db\U0001F600");
    std::string seen;
    passText(text, AnsiCodePage::system(), [&](char* buffer, int32_t) {
        seen = buffer;
        return 0;
    });
    EXPECT_EQ(seen, "a?b?");
    // No look-alike stands in for a missing character.
    FixedText latin(2);
    latin.assign(u"\u0100\u2212");
    passText(latin, AnsiCodePage("1252"), [&](char* buffer, int32_t) {
        seen = buffer;
        return 0;
    });
    EXPECT_EQ(seen, "??");
}

namespace {

class WindowsSamples : public WindowsDriverTest, public ::testing::WithParamInterface<int> {};

} // namespace

// What the device wrote is exactly what the program reads: raw values, interleaved by channel, count
// entries and not one more.
TEST_P(WindowsSamples, ArriveIntactThroughTheBinding) {
    const int channels = GetParam();
    setVariable("QZT_SIM_CHANNELS", std::to_string(channels));
    setVariable("QZT_SIM_SIGNAL", "dc");
    setVariable("QZT_SIM_REALTIME", "0");
    DriverLibrary driver(executableDirectory());
    const int32_t handle = driver.openDevice(0);
    ASSERT_GT(handle, 0);
    ASSERT_EQ(driver.configure(32000, 0, handle), 0);
    ASSERT_EQ(driver.timeOut(5000, handle), 0);
    ASSERT_EQ(driver.start(handle), 0);
    // A read that ends inside a frame, then a whole block: the second still starts at channel 0.
    for (const int32_t count : {3 * channels + 1, 1024 * channels}) {
        SCOPED_TRACE(count);
        constexpr std::size_t kGuard = 8;
        std::vector<int32_t> samples(static_cast<std::size_t>(count) + kGuard, kUntouched);
        ASSERT_EQ(driver.dataIn(samples.data(), count, handle), 0);
        for (int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(samples[static_cast<std::size_t>(i)], dcLevel(i % channels)) << "entry " << i;
        }
        for (std::size_t i = static_cast<std::size_t>(count); i < samples.size(); ++i) {
            EXPECT_EQ(samples[i], kUntouched) << "written past count at " << i;
        }
    }
    EXPECT_EQ(driver.stop(handle), 0);
    EXPECT_EQ(driver.closeDevice(handle), 0);
}

INSTANTIATE_TEST_SUITE_P(ChannelCounts, WindowsSamples, ::testing::Values(2, 4, 8, 16));
