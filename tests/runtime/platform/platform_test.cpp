// Platform layer: DOS names, folder-name confinement, printer port, external programs and pager.
#include "runtime/platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "failing_file.h"

namespace fs = std::filesystem;
using namespace tlv::platform;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes, bool exec = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (exec) fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Saves environment variables and puts them back at the end of a test.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_[n] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~EnvGuard() {
        for (const auto& [n, v] : saved_) {
            if (v) ::setenv(n.c_str(), v->c_str(), 1);
            else ::unsetenv(n.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// A drive root in a temporary directory with the program directory PROG inside it.
class PlatformTest : public testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tlv-platform-XXXXXX";
        root_ = ::mkdtemp(templ);
        prog_ = root_ / "PROG";
        fs::create_directories(prog_);
        set_program_dir(prog_.string());
        set_headless(false);
        set_printer_port(PrinterPort{});
        set_console_hooks(nullptr, nullptr);
    }
    void TearDown() override {
        set_headless(false);
        set_printer_port(PrinterPort{});
        set_console_hooks(nullptr, nullptr);
        fs::remove_all(root_);
    }
    std::string at_root(const std::string& rel) const { return rel.empty() ? root_.string() : (root_ / rel).string(); }
    // A directory of fake commands that becomes the whole PATH.
    fs::path bin() const { return root_ / "bin"; }
    void only_bin_on_path() const {
        fs::create_directories(bin());
        ::setenv("PATH", bin().c_str(), 1);
    }

    fs::path root_, prog_;
    EnvGuard env_{"PATH", "PAGER", "LPDEST", "PRINTER", "TMPDIR"};
};

// ---- DOS names --------------------------------------------------------------------------------

TEST_F(PlatformTest, ResolveMapsDosNamesOntoTheDriveRootAndProgramDir) {
    write_file(prog_ / "tlvempre.dbf", "");
    write_file(prog_ / "TLVTEXTO.DBF", "");
    write_file(prog_ / "Memorias" / "mem19001.txt", "");
    write_file(root_ / "aeat" / "200" / "old.tlv", "");
    write_file(root_ / "TLVI18" / "tlvmemor.mem", "");
    write_file(prog_ / "DUP.TXT", "");
    write_file(prog_ / "dup.txt", "");

    struct Case {
        const char* dos;
        const char* host;   // relative to the drive root
    } cases[] = {
        {"TLVEMPRE.DBF", "PROG/tlvempre.dbf"},                 // existing file, other case
        {"tlvtexto.dbf", "PROG/TLVTEXTO.DBF"},
        {"VISTLVIE.TXT", "PROG/VISTLVIE.TXT"},                 // new file: spelled as given
        {".\\MEMORIAS\\MEM19001.TXT", "PROG/Memorias/mem19001.txt"},
        {".\\MEMORIAS\\MEM19002.TXT", "PROG/Memorias/MEM19002.TXT"},
        {"\\AEAT\\200\\20019001.TLV", "aeat/200/20019001.TLV"},  // existing folders matched, new file kept
        {"\\AEAT\\200\\OLD.TLV", "aeat/200/old.tlv"},
        {"\\TLVI18\\TLVMEMOR.MEM", "TLVI18/tlvmemor.mem"},
        {"\\TLVI18  \\TLVMEMOR.MEM", "TLVI18/tlvmemor.mem"},    // blank padding of a setting dropped
        {"\\D2_2019\\B12345678\\DEPOSITO.XML", "D2_2019/B12345678/DEPOSITO.XML"},
        {"C:\\WINDOWS\\NOTEPAD", "WINDOWS/NOTEPAD"},           // a drive letter is the drive root
        {"c:\\tlvi18\\", "TLVI18"},
        {"/AEAT/200", "aeat/200"},                             // forward slashes too
        {"..\\TLVI18\\TLVMEMOR.MEM", "TLVI18/tlvmemor.mem"},
        {"\\..\\..\\etc\\passwd", "etc/passwd"},               // never above the drive root
        {"..\\..\\..\\X", "X"},
        {".\\.\\PROG2\\..\\TLVEMPRE.DBF", "PROG/tlvempre.dbf"},
        {"", "PROG"},
        {"\\", ""},
        {"Dup.Txt", "PROG/DUP.TXT"},                           // several matches: smallest name
        {"dup.txt", "PROG/dup.txt"},                           // an exact match wins
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.dos), at_root(c.host)) << c.dos;
}

TEST_F(PlatformTest, ProgramDirIsNormalisedAndItsParentIsTheDriveRoot) {
    set_program_dir((prog_ / "sub" / ".." / "").string());
    EXPECT_EQ(program_dir(), prog_.string());
    EXPECT_EQ(drive_root(), root_.string());
    set_program_dir("/");
    EXPECT_EQ(drive_root(), "/");
    EXPECT_EQ(resolve("\\..\\ETC"), "/etc");   // found case-insensitively
}

TEST(FolderName, OnlyOnePlainNameIsAccepted) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"TLVI18", true}, {"tlvi_18", true}, {"OLD-2018", true}, {"A", true},
        {"", false},      {".", false},      {"..", false},      {".x", false},   {"a.b", false},
        {"a/b", false},   {"a\\b", false},   {"/etc", false},    {"\\etc", false}, {"C:", false},
        {"TLV I18", false}, {" TLVI18", false}, {"*", false},    {"a\nb", false}, {"\xA4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plain_folder_name(c.name), c.ok) << '"' << c.name << '"';
}

// ---- Printer port and targets ------------------------------------------------------------------

TEST_F(PlatformTest, FileTargetIsCreatedEmptyOrAppendedAndBytesArriveUnchanged) {
    const std::string bytes("A\0\x1A\xFF\r\n", 6);
    write_file(prog_ / "out.txt", "old");
    auto sink = open_printer_target("OUT.TXT", false);   // existing file found case-insensitively
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->write(bytes.data(), bytes.size()));
    EXPECT_EQ(read_file(prog_ / "out.txt"), "old");       // the new file takes its place when complete
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(read_file(prog_ / "out.txt"), bytes);

    sink = open_printer_target("out.txt", true);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->write("Z", 1));
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(read_file(prog_ / "out.txt"), bytes + "Z");
    EXPECT_FALSE(fs::exists(prog_ / "OUT.TXT.1"));

    EXPECT_FALSE(open_printer_target("\\NODIR\\X.TXT", false));   // cannot be created
    EXPECT_FALSE(fs::exists(root_ / "NODIR"));
}

// Every file the layer writes goes through the failure seam: a write, sync, closing or rename that
// fails is reported, the earlier file stays whole and no temporary file is left beside it.
TEST_F(PlatformTest, AFailingWriteIsToldAndLeavesTheEarlierFileWhole) {
    using failing_file::FileGoneBad;
    const struct {
        const char* what;
        FileGoneBad::At at;
        bool print_file, append;
    } cases[] = {
        {"settings: write", FileGoneBad::At::Write, false, false},
        {"settings: sync", FileGoneBad::At::Sync, false, false},
        {"settings: close", FileGoneBad::At::Close, false, false},
        {"settings: rename", FileGoneBad::At::Rename, false, false},
        {"print file: write", FileGoneBad::At::Write, true, false},
        {"print file: close", FileGoneBad::At::Close, true, false},
        {"print file: rename", FileGoneBad::At::Rename, true, false},
        {"print file appended: write", FileGoneBad::At::Write, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(prog_ / "OUT.TXT", "earlier");
        FileGoneBad disk("OUT.TXT", c.at);
        bool done;
        {
            failing_file::Seam seam(&disk);
            if (c.print_file) {
                auto sink = open_printer_target("OUT.TXT", c.append);
                ASSERT_TRUE(sink);
                const bool written = sink->write("new bytes", 9);
                done = sink->close() && written;
                EXPECT_FALSE(sink->write("more", 4));   // a closed sink takes nothing
            } else {
                done = replace_file((prog_ / "OUT.TXT").string(), "new bytes");
            }
        }
        EXPECT_FALSE(done);
        EXPECT_GT(disk.failures(), 0);
        EXPECT_EQ(read_file(prog_ / "OUT.TXT"), "earlier");
        for (const auto& e : fs::directory_iterator(prog_))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    // The same writes without the failure go through.
    EXPECT_TRUE(replace_file((prog_ / "OUT.TXT").string(), "new bytes"));
    EXPECT_EQ(read_file(prog_ / "OUT.TXT"), "new bytes");
}

TEST_F(PlatformTest, PortIsTheFirstWritableDeviceNeverCreated) {
    fs::path dev = root_ / "dev" / "lp0";
    write_file(dev, "");
    write_file(root_ / "dev" / "lp1", "");   // a printer under another name does not count
    PrinterPort port;
    port.devices = {(root_ / "nodir" / "lp0").string(), dev.string()};
    port.spoolers = {};
    set_printer_port(port);
    EXPECT_TRUE(printer_ready());
    auto sink = open_printer_target("lpt1", false);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->write("\x1B" "C\x42", 3));
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(read_file(dev), "\x1B" "C\x42");
    EXPECT_FALSE(fs::exists(root_ / "nodir"));

    port.devices = {(root_ / "dev" / "usb" / "lp0").string()};
    set_printer_port(port);
    EXPECT_FALSE(printer_ready());
    EXPECT_FALSE(open_printer_target("LPT1", false));
    EXPECT_FALSE(fs::exists(root_ / "dev" / "usb"));
}

TEST_F(PlatformTest, PortIsTheDefaultSpoolerQueueFedThroughAPipe) {
    only_bin_on_path();
    const fs::path out = root_ / "spool";
    write_file(bin() / "lp",
               "#!/bin/sh\nprintf '%s|' \"$@\" > " + (out / "args").string() + "\n/bin/cat > " +
                   (out / "job").string() + "\n",
               true);
    fs::create_directories(out);
    PrinterPort port;
    port.devices = {};
    set_printer_port(port);
    ::unsetenv("PRINTER");

    ::unsetenv("LPDEST");   // no default destination known (and no lpstat): no port
    EXPECT_FALSE(printer_ready());
    EXPECT_FALSE(open_printer_target("LPT1", false));
    EXPECT_FALSE(fs::exists(out / "job"));

    ::setenv("LPDEST", "office", 1);
    EXPECT_TRUE(printer_ready());
    EXPECT_FALSE(fs::exists(out / "job"));   // the readiness test sends no job
    const std::string bytes("\x1B" "C\x42" "L\xA4nea\0\x1A\r\n\f\r", 14);
    auto sink = open_printer_target("LPT1", false);
    ASSERT_TRUE(sink);
    EXPECT_TRUE(sink->write(bytes.data(), 5));
    EXPECT_TRUE(sink->write(bytes.data() + 5, bytes.size() - 5));
    EXPECT_TRUE(sink->close());   // ends the job and waits for the spooler
    EXPECT_EQ(read_file(out / "job"), bytes);
    EXPECT_EQ(read_file(out / "args"), "-s|-o|raw|");
}

TEST_F(PlatformTest, SpoolerThatQuitsEarlyDoesNotKillTheProgram) {
    only_bin_on_path();
    write_file(bin() / "lp", "#!/bin/sh\nexit 1\n", true);
    PrinterPort port;
    port.devices = {};
    set_printer_port(port);
    ::setenv("LPDEST", "office", 1);
    auto sink = open_printer_target("LPT1", false);
    ASSERT_TRUE(sink);
    const std::string page(1 << 20, 'x');   // more than a pipe holds
    bool all_ok = true;
    for (int i = 0; i < 4; ++i) all_ok = sink->write(page.data(), page.size()) && all_ok;
    EXPECT_FALSE(all_ok);
    (void)sink->close();   // the spooler is gone: what the closing says does not matter here
}

TEST_F(PlatformTest, SpoolerDefaultDestinationComesFromLpstat) {
    only_bin_on_path();
    write_file(bin() / "lp", "#!/bin/sh\n/bin/cat > /dev/null\n", true);
    PrinterPort port;
    port.devices = {};
    set_printer_port(port);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    struct Case {
        const char* lpstat_says;
        bool ready;
    } cases[] = {
        {"system default destination: office", true},
        {"no system default destination", false},
        {"system default destination: ", false},
        {"", false},
    };
    for (const auto& c : cases) {
        write_file(bin() / "lpstat", std::string("#!/bin/sh\necho '") + c.lpstat_says + "'\n", true);
        EXPECT_EQ(printer_ready(), c.ready) << c.lpstat_says;
    }
    // A spooler that is not on PATH is no port, whatever lpstat says.
    write_file(bin() / "lpstat", "#!/bin/sh\necho 'system default destination: office'\n", true);
    port.spoolers = {"lpr"};
    set_printer_port(port);
    EXPECT_FALSE(printer_ready());
}

TEST_F(PlatformTest, HeadlessPortIsTheFileLpt1OutAppendedJobAfterJob) {
    set_headless(true);
    EXPECT_EQ(headless_printer_file(), (prog_ / "LPT1.OUT").string());
    EXPECT_TRUE(printer_ready());
    EXPECT_FALSE(fs::exists(prog_ / "LPT1.OUT"));   // the readiness test creates nothing
    for (const char* job : {"first\f\r", "second\f\r"}) {
        auto sink = open_printer_target("LPT1", false);
        ASSERT_TRUE(sink);
        EXPECT_TRUE(sink->write(job, std::char_traits<char>::length(job)));
        EXPECT_TRUE(sink->close());
    }
    EXPECT_EQ(read_file(prog_ / "LPT1.OUT"), "first\f\rsecond\f\r");

    fs::remove(prog_ / "LPT1.OUT");
    fs::create_directory(prog_ / "LPT1.OUT");   // a port that cannot be opened
    EXPECT_FALSE(printer_ready());
    EXPECT_FALSE(open_printer_target("LPT1", false));
}

// ---- External programs --------------------------------------------------------------------------

TEST_F(PlatformTest, HeadlessViewerIsALineOnStdoutAndRunsNothing) {
    set_headless(true);
    write_file(prog_ / "MARK", "#!/bin/sh\n: > " + (root_ / "marker").string() + "\n", true);
    int hooks = 0;
    set_console_hooks([&] { ++hooks; }, [&] { ++hooks; });
    testing::internal::CaptureStdout();
    int rc1 = run_program("C:\\WINDOWS\\NOTEPAD          VISTLVIE.TXT");
    int rc2 = run_program("MARK \\D2_2019\\X\\MEM19001.TXT");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc1, 0);
    EXPECT_EQ(rc2, 0);
    EXPECT_EQ(out, "VIEWER " + (prog_ / "VISTLVIE.TXT").string() + "\nVIEWER " +
                       (root_ / "D2_2019" / "X" / "MEM19001.TXT").string() + "\n");
    EXPECT_FALSE(fs::exists(root_ / "marker"));
    EXPECT_EQ(hooks, 0);
}

TEST_F(PlatformTest, ProgramRunsWithoutShellTheRestOfTheLineAsOneArgument) {
    only_bin_on_path();
    const fs::path args = root_ / "args.out";
    const std::string body = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + args.string() + "\nexit 7\n";
    write_file(prog_ / "SHOWARGS", body, true);
    write_file(root_ / "bin2" / "show", body, true);
    std::vector<std::string> calls;
    set_console_hooks([&] { calls.push_back("suspend"); }, [&] { calls.push_back("resume"); });

    struct Case {
        const char* line;
        const char* arg;   // relative to the program directory
    } cases[] = {
        {"SHOWARGS a b;c $(touch x) `id` > y", "a b;c $(touch x) `id` > y"},
        {"  showargs   VISTLVIE.TXT   ", "VISTLVIE.TXT"},   // program matched case-insensitively
        {"\\BIN2\\SHOW LISTLVIE.TXT", "LISTLVIE.TXT"},     // program as a DOS path from the root
    };
    for (const auto& c : cases) {
        calls.clear();
        fs::remove(args);
        EXPECT_EQ(run_program(c.line), 7) << c.line;
        EXPECT_EQ(read_file(args), "1\n" + (prog_ / c.arg).string() + "\n") << c.line;
        EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume"}));
    }
    EXPECT_FALSE(fs::exists(prog_ / "x"));
    EXPECT_FALSE(fs::exists(prog_ / "y"));
}

TEST_F(PlatformTest, ProgramIsFoundByDosPathThenByItsBaseNameOnPath) {
    only_bin_on_path();
    write_file(bin() / "notepad", "#!/bin/sh\n", true);
    write_file(bin() / "viewer", "#!/bin/sh\n", true);
    write_file(bin() / "LESS", "#!/bin/sh\n", true);
    write_file(root_ / "TOOLS" / "ver", "#!/bin/sh\n", true);
    write_file(prog_ / "README", "not a program");   // not executable
    write_file(bin() / "vim", "#!/bin/sh\n", true);
    write_file(bin() / "sh", "#!/bin/sh\n", true);
    fs::create_directories(root_ / "outside");
    write_file(root_ / "outside" / "tool", "#!/bin/sh\n", true);
    fs::create_directory_symlink(root_ / "outside", root_ / "TOOLS" / "OUT");
    set_program_dir((root_ / "TOOLS" / "PROG").string());   // the drive root is now TOOLS
    fs::create_directories(root_ / "TOOLS" / "PROG");
    write_file(root_ / "TOOLS" / "PROG" / "README", "not a program");   // not executable
    struct Case {
        const char* word;
        std::string found;
    } cases[] = {
        {"C:\\WINDOWS\\NOTEPAD", (bin() / "notepad").string()},
        {"C:\\PROGRA~1\\VIM\\VIM.EXE", (bin() / "vim").string()},
        {"\\VER", (root_ / "TOOLS" / "ver").string()},
        {"LESS", (bin() / "LESS").string()},            // as given before lower-cased
        {"C:\\WINDOWS\\WRITE", ""},
        {"README", ""},
        {"\\", ""},
        {"", ""},
        // Only viewers are looked for on the PATH: no other program, whatever path climbs to it.
        {"C:\\PROGRA~1\\VIEW\\VIEWER.EXE", ""},
        {"..\\..\\..\\BIN\\SH", ""},
        // A program inside the drive root through a link that leads out of it is not run.
        {"\\OUT\\TOOL", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(find_program(c.word), c.found) << c.word;
}

// ---- Where the program writes ----------------------------------------------------------------

TEST_F(PlatformTest, WriteTargetsNeverGoThroughALinkNorOutOfTheDriveRoot) {
    const fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside");
    fs::create_directories(outside);
    write_file(outside / "victim", "keep");
    struct RemoveOutside {
        fs::path p;
        ~RemoveOutside() { fs::remove_all(p); }
    } cleanup{outside};
    // A link planted under the name of a print file, a folder linked out of the drive root, a
    // folder linked inside it.
    fs::create_symlink(outside / "victim", prog_ / "VISTLVIE.TXT");
    fs::create_directory_symlink(outside, root_ / "AEAT");
    fs::create_directories(root_ / "REAL");
    fs::create_directory_symlink(root_ / "REAL", root_ / "D2_2019");
    EXPECT_EQ(open_printer_target("VISTLVIE.TXT", false), nullptr);
    EXPECT_EQ(open_printer_target("VISTLVIE.TXT", true), nullptr);
    EXPECT_EQ(open_printer_target("\\AEAT\\20019001.TLV", false), nullptr);
    EXPECT_FALSE(fs::exists(outside / "20019001.TLV"));
    EXPECT_EQ(read_file(outside / "victim"), "keep");
    EXPECT_FALSE(safe_write_path((root_ / "AEAT" / "200" / "x").string()));
    auto inside = open_printer_target("\\D2_2019\\DEPOSITO.XML", false);
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->write("ok", 2));
    inside->close();
    EXPECT_EQ(read_file(root_ / "REAL" / "DEPOSITO.XML"), "ok");
    // A file replaced as a whole replaces a link planted under its name, never what it points at.
    fs::create_symlink(outside / "victim", prog_ / "TLVMEMOR.MEM");
    EXPECT_TRUE(replace_file((prog_ / "TLVMEMOR.MEM").string(), "settings"));
    EXPECT_FALSE(fs::is_symlink(prog_ / "TLVMEMOR.MEM"));
    EXPECT_EQ(read_file(prog_ / "TLVMEMOR.MEM"), "settings");
    EXPECT_EQ(read_file(outside / "victim"), "keep");
    EXPECT_FALSE(replace_file((root_ / "AEAT" / "x.mem").string(), "no"));
    EXPECT_FALSE(fs::exists(outside / "x.mem"));
    // A program directory that is itself a link elsewhere stays writable.
    const fs::path real_prog = outside / "prog";
    fs::create_directories(real_prog);
    fs::create_directory_symlink(real_prog, root_ / "LINKPROG");
    set_program_dir((root_ / "LINKPROG").string());
    EXPECT_TRUE(replace_file(resolve("TLVMEMOR.MEM"), "there"));
    EXPECT_EQ(read_file(real_prog / "TLVMEMOR.MEM"), "there");
}

// The settings field of the viewer upper-cases what is typed: a path of this system such as
// "/usr/bin/less" arrives as "/USR/BIN/LESS" and is still found, component by component, whatever
// the case of each; the pager stands in only when no such program exists.
TEST_F(PlatformTest, ViewerGivenAsAHostPathIsFoundWhateverItsCase) {
    only_bin_on_path();
    const fs::path args = root_ / "args.out";
    write_file(root_ / "HostTools" / "Vis-2" / "myView",
               "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + args.string() + "\nexit 7\n", true);
    write_file(root_ / "HostTools" / "Vis-2" / "notes", "not a program");
    write_file(bin() / "pg", "#!/bin/sh\nexit 5\n", true);
    ::setenv("PAGER", "pg", 1);
    write_file(prog_ / "VISTLVIE.TXT", "page\r\n");
    auto upper = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string viewer = (root_ / "HostTools" / "Vis-2" / "myView").string();
    ASSERT_EQ(viewer[0], '/');
    struct Case {
        std::string word;
        std::string found;
    } cases[] = {
        {viewer, viewer},
        {upper(viewer), viewer},
        {upper(viewer) + "   ", viewer},   // the field's trailing blanks
        {upper((root_ / "HostTools" / "Vis-2" / ".." / "Vis-2" / "myView").string()), viewer},
        {upper((root_ / "HostTools" / "Vis-2" / "notes").string()), ""},   // not executable
        {upper((root_ / "HostTools" / "Vis-2" / "other").string()), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(find_program(c.word), c.found) << c.word;

    // Run as the settings give it: the upper-cased path, blanks, the file.
    EXPECT_EQ(run_program(upper(viewer) + "   VISTLVIE.TXT"), 7);
    EXPECT_EQ(read_file(args), "1\n" + (prog_ / "VISTLVIE.TXT").string() + "\n");
    EXPECT_EQ(run_program(upper((root_ / "HostTools" / "Vis-2" / "other").string()) + " VISTLVIE.TXT"), 5);
}

// Outside the drive root a path counts only by its name: a program called like a known viewer
// planted elsewhere is never run; the viewer of that name on $PATH is.
TEST_F(PlatformTest, AViewerPathOutsideTheDriveRootCountsOnlyByItsName) {
    only_bin_on_path();
    const fs::path outside = root_.parent_path() / (root_.filename().string() + "-elsewhere");
    struct RemoveOutside {
        fs::path p;
        ~RemoveOutside() { fs::remove_all(p); }
    } cleanup{outside};
    write_file(outside / "less", "#!/bin/sh\nexit 9\n", true);
    write_file(outside / "tool", "#!/bin/sh\nexit 9\n", true);
    EXPECT_EQ(find_program((outside / "less").string()), "");
    write_file(bin() / "less", "#!/bin/sh\nexit 0\n", true);
    EXPECT_EQ(find_program((outside / "less").string()), (bin() / "less").string());
    EXPECT_EQ(find_program((outside / "tool").string()), "");
}

TEST_F(PlatformTest, PagerIsPagerVariableThenLessThenMore) {
    only_bin_on_path();
    ::unsetenv("PAGER");
    EXPECT_TRUE(pager_command().empty());
    write_file(bin() / "more", "#!/bin/sh\n", true);
    EXPECT_EQ(pager_command(), (std::vector<std::string>{(bin() / "more").string()}));
    write_file(bin() / "less", "#!/bin/sh\n", true);
    EXPECT_EQ(pager_command(), (std::vector<std::string>{(bin() / "less").string()}));
    ::setenv("PAGER", "nosuchpager -R", 1);
    EXPECT_EQ(pager_command(), (std::vector<std::string>{(bin() / "less").string()}));
    write_file(root_ / "mine" / "pg", "#!/bin/sh\n", true);
    ::setenv("PAGER", ((root_ / "mine" / "pg").string() + "  -R  -S").c_str(), 1);
    EXPECT_EQ(pager_command(), (std::vector<std::string>{(root_ / "mine" / "pg").string(), "-R", "-S"}));
}

TEST(PrintFileCopy, PrinterBytesBecomeLinesOfUtf8) {
    struct Case {
        std::string cp850;
        std::string utf8;
    } cases[] = {
        {"Espa\xA4" "a\r\n\r\n", "Espa\xC3\xB1" "a\n\n"},
        {"\xC4\xC4\xB3 \xA8Y?", "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x82 \xC2\xBFY?"},
        {"ABCDE\r  X", "ABXDE"},                 // overprinting; blanks erase nothing
        {"AB\rABCD\r\n", "ABCD\n"},
        {"\f\rPAGE 1\r\n", "PAGE 1\n"},          // an eject at the top of the file adds nothing
        {"LINE\f\rPAGE 2", "LINE\nPAGE 2"},      // an eject ends the line it interrupts
        {"a\tb\r\n", "a\tb\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(print_file_to_utf8(c.cp850), c.utf8) << c.cp850;
}

TEST_F(PlatformTest, MissingViewerFallsBackToPagerOnATemporaryUtf8Copy) {
    only_bin_on_path();
    const fs::path tmp = root_ / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    write_file(bin() / "pg",
               "#!/bin/sh\n/bin/cp \"$1\" " + (root_ / "copy.txt").string() + "\nprintf '%s' \"$1\" > " +
                   (root_ / "arg.txt").string() + "\nexit 3\n",
               true);
    ::setenv("PAGER", "pg", 1);
    const std::string print_file = "  Espa\xA4" "a\r\n\r\n  \xC4\xC4\r\nABC\rxy";
    write_file(prog_ / "VISTLVIE.TXT", print_file);
    std::vector<std::string> calls;
    set_console_hooks([&] { calls.push_back("suspend"); }, [&] { calls.push_back("resume"); });

    EXPECT_EQ(run_program("C:\\WINDOWS\\NOTEPAD VISTLVIE.TXT"), 3);
    EXPECT_EQ(read_file(root_ / "copy.txt"), "  Espa\xC3\xB1" "a\n\n  \xE2\x94\x80\xE2\x94\x80\nxyC");
    const std::string copy = read_file(root_ / "arg.txt");
    EXPECT_EQ(fs::path(copy).parent_path(), tmp);
    EXPECT_FALSE(fs::exists(copy));   // removed afterwards
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(read_file(prog_ / "VISTLVIE.TXT"), print_file);
    EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume"}));

    // Without any pager, or without the file, nothing is run.
    fs::remove(root_ / "arg.txt");
    EXPECT_EQ(run_program("C:\\WINDOWS\\NOTEPAD NOFILE.TXT"), -1);
    ::unsetenv("PAGER");
    EXPECT_EQ(run_program("C:\\WINDOWS\\NOTEPAD VISTLVIE.TXT"), -1);
    EXPECT_FALSE(fs::exists(root_ / "arg.txt"));
}

}  // namespace
