// Output device: printer bytes of positioning and output, printer targets, the screen hooks.
#include "runtime/device/device.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace tlv;

namespace {

// Each test gets a fresh temporary root with a PROG subdirectory as the program directory.
// Relative printer file names are expected inside PROG, and names starting with a backslash are
// expected under the root.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather
        // than a string literal.
        char templ[] = "/tmp/tlv-device-XXXXXX";
        root_ = ::mkdtemp(templ);
        prog_ = root_ / "PROG";
        fs::create_directories(prog_);
        platform::set_program_dir(prog_.string());
        platform::set_headless(false);
        // With no devices and no spoolers, port output has nowhere to go; a test that needs a
        // reachable port sets its own.
        platform::PrinterPort nothing;   // no printer reachable from the tests
        nothing.devices = {};
        nothing.spoolers = {};
        platform::set_printer_port(nothing);
        // The date case below expects "31-12-19", which relies on this format.
        SET_DATE_FORMAT("dd-mm-yy");
    }
    // Restores headless mode and the default port, so that settings made by one test do not carry
    // over into the next.
    void TearDown() override {
        platform::set_headless(false);
        platform::set_printer_port(platform::PrinterPort{});
        fs::remove_all(root_);
    }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Returns sorted paths relative to the root, directories included (for example "PROG"), so a
    // test can prove that nothing else was created.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root_)) names.push_back(e.path().lexically_relative(root_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path root_, prog_;
};

std::string crlf(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// One print job into a file, as the program frames it.
TEST_F(DeviceTest, PrinterBytesOfPositioningAndOutput) {
    // Each job runs on a device already switched to the printer with its head at 0,0. The bytes
    // are the whole file afterwards, and prow/pcol are the head position reported after the job.
    struct Case {
        const char* what;
        std::function<void(OutputDevice&)> job;
        std::string bytes;
        int prow, pcol;
    } cases[] = {
        {"row 0 to row 3: three line ends", [](OutputDevice& d) { d.devpos(3, 0); }, crlf(3), 3, 0},
        {"next row: one line end, then blanks", [](OutputDevice& d) { d.devpos(1, 4); }, crlf(1) + blanks(4), 1, 4},
        {"same place: nothing", [](OutputDevice& d) { d.devpos(0, 0); }, "", 0, 0},
        {"row 5 to row 2: eject and two line ends",
         [](OutputDevice& d) { d.devpos(5, 0); d.devpos(2, 0); }, crlf(5) + "\f\r" + crlf(2), 2, 0},
        {"row 0 after writing on row 5: eject before the blanks",
         [](OutputDevice& d) { d.devpos(5, 0); d.devout("X"); d.devpos(0, 3); },
         crlf(5) + "X\f\r" + blanks(3), 0, 3},
        {"\"AB\" at 10, then column 11: overprint with CR and 11 blanks",
         [](OutputDevice& d) { d.devpos(0, 10); d.devout("AB"); d.devpos(0, 11); },
         blanks(10) + "AB\r" + blanks(11), 0, 11},
        {"\"AB\" at 10, then column 15: field completed with three blanks",
         [](OutputDevice& d) { d.devpos(0, 10); d.devout("AB"); d.devpos(0, 15); d.devout("C"); },
         blanks(10) + "AB" + blanks(3) + "C", 0, 16},
        {"\"AB\" at 10, then column 12: nothing between",
         [](OutputDevice& d) { d.devpos(0, 10); d.devout("AB"); d.devpos(0, 12); d.devout("C"); },
         blanks(10) + "ABC", 0, 13},
        {"back to column 0 of the same row: CR alone",
         [](OutputDevice& d) { d.devout("ABC"); d.devpos(0, 0); d.devout("_"); }, "ABC\r_", 0, 1},
        {"texts pass unchanged, counted in bytes",
         [](OutputDevice& d) { d.devout(std::string("Espa\xA4" "a\0\x1A", 8)); d.devpos(0, 10); },
         std::string("Espa\xA4" "a\0\x1A", 8) + blanks(2), 0, 10},
        {"line ends written by the program are not counted as rows",
         [](OutputDevice& d) { d.devout("A\r\n"); d.devpos(1, 0); }, "A\r\n\r\n", 1, 0},
        {"eject: FF CR whatever the row, head at 0,0",
         [](OutputDevice& d) { d.devpos(2, 5); d.devout("X"); d.eject(); d.devpos(1, 2); },
         crlf(2) + blanks(5) + "X\f\r" + crlf(1) + blanks(2), 1, 2},
        {"SETPRC sends nothing and moves the head",
         [](OutputDevice& d) { d.setprc(10, 5); d.devpos(10, 7); d.devout("Y"); d.devpos(11, 0); },
         blanks(2) + "Y" + crlf(1), 11, 0},
        {"SETPRC(0,0) after output: the next row is the next line",
         [](OutputDevice& d) { d.devpos(3, 0); d.devout("Z"); d.setprc(0, 0); d.devpos(1, 0); },
         crlf(3) + "Z" + crlf(1), 1, 0},
        {"margin added to every printer column",
         [](OutputDevice& d) { d.set_margin(2); d.devpos(0, 3); d.devout("M"); d.devpos(0, 6); },
         blanks(5) + "M" + blanks(2), 0, 8},
        {"negative positions taken as 0", [](OutputDevice& d) { d.devpos(-1, -4); d.devpos(1, -1); }, crlf(1), 1, 0},
        {"DEVOUTPICT on the printer",
         [](OutputDevice& d) { d.devpos(0, 2); d.devoutpict(1234.5, "99,999,999.99"); d.devoutpict(7, "999"); },
         blanks(2) + "     1,234.50" + "  7", 0, 18},
        {"DEVOUTPICT with a character picture and a date",
         [](OutputDevice& d) { d.devoutpict(std::string("abc"), "!"); d.devout(Date::from_ymd(2019, 12, 31)); },
         "A31-12-19", 0, 9},
    };
    // Example trace, for "AB" at 10 and then column 11: devpos writes 10 blanks and "AB" leaves
    // the head at 12. Column 11 lies behind it, so the device writes CR and then 11 blanks. In the
    // margin case, pcol reports 8 for column 6 because the margin of 2 is included.
    for (const auto& c : cases) {
        OutputDevice d;
        // The second argument false creates the file empty, so each case starts from zero bytes
        // even though all cases use the same name.
        ASSERT_TRUE(d.set_printer("JOB.TXT", false));
        d.set_device(OutDevice::Printer);
        // Sets the head to 0,0 without sending anything, so every expected byte string starts from
        // the top-left corner.
        d.setprc(0, 0);
        c.job(d);
        EXPECT_EQ(d.prow(), c.prow) << c.what;
        EXPECT_EQ(d.pcol(), c.pcol) << c.what;
        // The empty name closes the file and restores the port; the file is read only after this,
        // once it has been closed.
        d.set_printer("");
        EXPECT_EQ(read(prog_ / "JOB.TXT"), c.bytes) << c.what;
    }
}

// The device starts on the screen: devpos and devout go only to the move and write hooks. The
// printer head stays at 0,0 even though a printer file is set.
TEST_F(DeviceTest, ScreenOutputGoesToTheHooksAndLeavesThePrinterAlone) {
    OutputDevice d;
    std::vector<std::string> calls;
    d.set_screen_hooks([&](int r, int c) { calls.push_back("move " + std::to_string(r) + "," + std::to_string(c)); },
                       [&](const std::string& t) { calls.push_back("write " + t); });
    ASSERT_TRUE(d.set_printer("JOB.TXT"));
    EXPECT_EQ(d.device(), OutDevice::Screen);
    d.devpos(5, 10);
    d.devout("Hola");
    d.devoutpict(-123456.78, "99999,999.99");
    // The picture "99999,999.99" is 12 wide, so -123456.78 comes out with one leading blank.
    EXPECT_EQ(calls, (std::vector<std::string>{"move 5,10", "write Hola", "write  -123,456.78"}));
    EXPECT_EQ(d.prow(), 0);
    EXPECT_EQ(d.pcol(), 0);

    // Device names are matched without regard to case; an unknown name such as "PRN" returns false
    // and leaves the current device unchanged.
    EXPECT_TRUE(d.set_device("printer"));
    d.devpos(0, 1);
    d.devout("P");
    EXPECT_TRUE(d.set_device("SCREEN"));
    EXPECT_FALSE(d.set_device("PRN"));
    EXPECT_EQ(d.device(), OutDevice::Screen);
    d.devout("S");
    // Eject writes FF CR to the printer file even while the device is the screen, and it resets
    // pcol to 0.
    d.eject();   // to the printer whatever the device
    d.set_printer("");
    EXPECT_EQ(read(prog_ / "JOB.TXT"), " P\f\r");
    EXPECT_EQ(calls.back(), "write S");
    EXPECT_EQ(d.pcol(), 0);
}

// A file target is opened as soon as it is set, under another name. Changing the target closes it
// and gives it its final name, with nothing appended to it.
TEST_F(DeviceTest, SettingATargetClosesTheFileWithoutAnEndMark) {
    fs::create_directories(root_ / "aeat" / "200");
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    ASSERT_TRUE(d.set_printer("\\AEAT\\200\\20019001.TLV"));
    EXPECT_EQ(d.printer_target(), "\\AEAT\\200\\20019001.TLV");
    // Opened at once, under a temporary name: the file takes its name when it is complete.
    EXPECT_FALSE(fs::exists(root_ / "aeat" / "200" / "20019001.TLV"));
    d.devout("<T20001>");
    ASSERT_TRUE(d.set_printer("VISTLVIE.TXT"));
    EXPECT_EQ(read(root_ / "aeat" / "200" / "20019001.TLV"), "<T20001>");   // no 1A, no line end
    EXPECT_EQ(read(prog_ / "VISTLVIE.TXT"), "");
    d.devout("x");
    // After the empty name the target is the port, but the port is not opened until output
    // happens.
    d.set_printer("");   // the empty name restores the port
    EXPECT_EQ(d.printer_target(), "LPT1");
    EXPECT_FALSE(d.printer_open());
    EXPECT_EQ(read(prog_ / "VISTLVIE.TXT"), "x");

    // Created empty anew, or appended to.
    ASSERT_TRUE(d.set_printer("vistlvie.txt", false));
    d.devout("new");
    ASSERT_TRUE(d.set_printer("VISTLVIE.TXT", true));
    d.devout("+more");
    // A name made only of blanks acts like the empty name and closes VISTLVIE.TXT. The second
    // set_printer used true, so "+more" was appended after "new".
    d.set_printer("  ");
    EXPECT_EQ(read(prog_ / "VISTLVIE.TXT"), "new+more");
}

// A print file cut short by a full disk is known afterwards, until another file is set.
TEST_F(DeviceTest, AFailedWriteToTheFileIsKnownUntilTheNextFile) {
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    ASSERT_TRUE(d.set_printer("VISTLVIE.TXT"));
    d.devout("fits");
    EXPECT_FALSE(d.file_write_failed());
    // Files may not grow past 100 bytes, as on a disk that fills up.
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim;
    ::getrlimit(RLIMIT_FSIZE, &lim);
    const rlim_t before = lim.rlim_cur;
    // "fits" is 4 bytes, so the 200-byte write runs past the 100-byte limit and is cut short.
    lim.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    d.devout(std::string(200, 'x'));
    // The limit is put back straight away, so that later writes in this test and in other tests
    // are not capped.
    lim.rlim_cur = before;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    EXPECT_TRUE(d.file_write_failed());
    d.set_printer("");
    EXPECT_TRUE(d.file_write_failed());   // still known once the file is closed
    // Setting a new file clears the failure flag. Closing the file on the line above did not clear
    // it.
    ASSERT_TRUE(d.set_printer("VISTLVIE.TXT"));
    EXPECT_FALSE(d.file_write_failed());
}

// The fixture's port has no devices, so output to LPT1 is dropped. The head still moves: eject
// returns it to 0,0 and "ab" leaves pcol at 2.
TEST_F(DeviceTest, PortIsOpenedAtFirstOutputAndUnreachableOutputIsLost) {
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    ASSERT_TRUE(d.set_printer("LPT1"));
    const auto before = files();
    d.devpos(2, 3);
    d.devout("lost");
    d.eject();
    d.devout("ab");
    EXPECT_FALSE(d.printer_open());
    EXPECT_EQ(d.pcol(), 2);            // the head moves as if printed
    EXPECT_EQ(files(), before);        // nothing written anywhere instead
    EXPECT_FALSE(ISPRINTER());
}

// The device becomes reachable only after output has already been lost. The port is tried again
// only once the target is set anew, and only when the next output arrives.
TEST_F(DeviceTest, PortReachedLaterWhenTheTargetIsSetAgain) {
    fs::path dev = root_ / "lp0";
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    d.devout("lost");                  // no printer yet
    std::ofstream(dev).close();        // the printer is switched on
    platform::PrinterPort port;
    port.devices = {dev.string()};
    port.spoolers = {};
    platform::set_printer_port(port);
    EXPECT_TRUE(ISPRINTER());
    d.devout("still lost");            // not retried within the same target
    d.set_printer("");
    EXPECT_FALSE(d.printer_open());    // opened only when output happens
    // Control bytes pass to the port unchanged.
    d.devout("\x1B" "C\x42");
    EXPECT_TRUE(d.printer_open());
    d.set_printer("");
    EXPECT_EQ(read(dev), "\x1B" "C\x42");
}

// When headless, the port is the file LPT1.OUT in the program directory, created at the first
// output. Reopening it after set_printer("") appends, which is why "B" follows "A". SETPRC(0,0)
// moves only the head, so no line end is written before "B".
TEST_F(DeviceTest, HeadlessPortIsLpt1OutCreatedAtFirstOutput) {
    platform::set_headless(true);
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    d.set_printer("");
    EXPECT_FALSE(fs::exists(prog_ / "LPT1.OUT"));
    d.devpos(1, 2);
    d.devout("A");
    d.set_printer("");
    d.setprc(0, 0);
    d.devout("B");
    d.eject();
    d.set_printer("");
    EXPECT_EQ(read(prog_ / "LPT1.OUT"), "\r\n  AB\f\r");
}

// The handler gets the name exactly as it was given. Retry tries the creation again: the directory
// appears during the second call, and the third attempt succeeds.
TEST_F(DeviceTest, AFileThatCannotBeCreatedIsRetriedOrGivenUpToThePort) {
    platform::set_headless(true);
    OutputDevice d;
    d.set_device(OutDevice::Printer);
    std::vector<std::string> asked;

    // Retry after the cause is mended: the file is created where it was asked for.
    d.set_file_error_handler([&](const std::string& name) {
        asked.push_back(name);
        if (asked.size() == 2) fs::create_directories(root_ / "D2_2019");
        return FileErrorChoice::Retry;
    });
    EXPECT_TRUE(d.set_printer("\\D2_2019\\DEPOSITO.XML"));
    EXPECT_EQ(asked, (std::vector<std::string>{"\\D2_2019\\DEPOSITO.XML", "\\D2_2019\\DEPOSITO.XML"}));
    d.devout("<x/>");
    d.set_printer("");
    EXPECT_EQ(read(root_ / "D2_2019" / "DEPOSITO.XML"), "<x/>");

    // Given up: the target is the port and the file is written nowhere.
    asked.clear();
    d.set_file_error_handler([&](const std::string& name) {
        asked.push_back(name);
        return FileErrorChoice::GiveUp;
    });
    // GiveUp makes set_printer return false and leaves the target on the port, which is LPT1.OUT
    // here because the test runs headless.
    EXPECT_FALSE(d.set_printer("\\NODIR\\LISTLVIE.TXT"));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(d.printer_target(), "LPT1");
    d.devout("job");
    d.set_printer("");
    EXPECT_EQ(read(prog_ / "LPT1.OUT"), "job");

    // Without a handler the port is used at once.
    d.set_file_error_handler(nullptr);
    // Without a handler there is no retry. The final listing shows that no NODIR directory was
    // created; LPT1.OUT remains from the earlier output.
    EXPECT_FALSE(d.set_printer("\\NODIR\\LISTLVIE.TXT"));
    EXPECT_EQ(d.printer_target(), "LPT1");
    EXPECT_EQ(files(), (std::vector<std::string>{"D2_2019", "D2_2019/DEPOSITO.XML", "PROG", "PROG/LPT1.OUT"}));
}

// The free functions act on one shared program-wide device, so the test clears its target first
// and hands the device back to the screen at the end.
TEST_F(DeviceTest, TheProgramInstanceServesTheXbaseNames) {
    SET_PRINTER_TO("");
    SET_PRINTER_TO("OUT.TXT", false);
    SET_DEVICE(OutDevice::Printer);
    SETPRC(0, 0);
    DEVPOS(1, 3);
    // The value does not fit the picture, so the output is 13 characters of asterisks. That leaves
    // the head at column 16, and DEVPOS(1,20) then adds 4 blanks before "X".
    DEVOUTPICT(-10000000, "99,999,999.99");
    DEVPOS(1, 20);
    DEVOUT("X");
    EXPECT_EQ(PROW(), 1);
    EXPECT_EQ(PCOL(), 21);
    EJECT();
    SET_PRINTER_TO("");
    SET_DEVICE(OutDevice::Screen);
    EXPECT_EQ(read(prog_ / "OUT.TXT"), "\r\n   **********.**    X\f\r");
    // EJECT put the head back to row 0.
    EXPECT_EQ(PROW(), 0);
}

}  // namespace
