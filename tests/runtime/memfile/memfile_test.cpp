// Settings store and ".MEM" file: exact bytes written, what is read back, damaged files.
#include "runtime/memfile/memfile.h"

#include "runtime/platform/platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace tlv;

namespace {

// A 32-byte record header as the file layout gives it.
std::string header(const std::string& name, unsigned char type, unsigned char b16, unsigned char b17) {
    // Here the name starts at byte 0 and is zero-padded, the type byte is at 11, a length or width
    // is at 16, and byte 17 holds the decimals or the high byte of a long text's length; all other
    // bytes stay zero.
    std::string h(32, '\0');
    h.replace(0, name.size(), name);
    // Byte 11 is written after the name, so an 11-character name fills bytes 0 to 10 with no zero
    // after it, which is how the "name without terminator" case is built.
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(b16);
    h[17] = static_cast<char>(b17);
    return h;
}
// Builds a string from raw byte values, so zero bytes can be listed without giving a length.
std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// Little-endian IEEE-754 doubles, written out by hand.
const std::string k66 = bytes({0, 0, 0, 0, 0, 0x80, 0x50, 0x40});
const std::string k1_5 = bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
const std::string kMinus2_5 = bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0});
const std::string kJd2458849 = bytes({0, 0, 0, 0x80, 0x70, 0xC2, 0x42, 0x41});     // 31-12-2019
const std::string kJd2458849_5 = bytes({0, 0, 0, 0xC0, 0x70, 0xC2, 0x42, 0x41});
// The end byte that closes every encoded file; a store with nothing to save encodes to it alone.
const std::string kEnd = "\x1A";

// Each case fills a fresh store and compares the whole encoded file. A text's header length counts
// its closing zero ("+" gives 2, empty gives 1). A number's width grows with its decimals: 10 for
// none, 12 for one, 13 for two. Names are stored upper-cased and cut to 10 characters, and a store
// holding only MNUMERO encodes to the end byte alone.
TEST(MemEncode, RecordsAreWrittenByteExact) {
    struct Case {
        const char* what;
        std::function<void(MemStore&)> fill;
        std::string file;
    } cases[] = {
        {"character \"+\"", [](MemStore& s) { s.set_text("MMEMIMPRE", "+"); },
         header("MMEMIMPRE", 0xC3, 2, 0) + std::string("+\0", 2) + kEnd},
        {"empty text", [](MemStore& s) { s.set_text("MMEMDIRANT", ""); },
         header("MMEMDIRANT", 0xC3, 1, 0) + std::string(1, '\0') + kEnd},
        {"code page 850 text", [](MemStore& s) { s.set_text("mmemnombre", "Espa\xA4" "a"); },
         header("MMEMNOMBRE", 0xC3, 7, 0) + std::string("Espa\xA4" "a\0", 7) + kEnd},
        {"whole number 66", [](MemStore& s) { s.set_number("MMEMPAGINA", 66); },
         header("MMEMPAGINA", 0xCE, 10, 0) + k66 + kEnd},
        {"1.5 with 2 decimals", [](MemStore& s) { s.set_number("MMEMX", 1.5, 2); },
         header("MMEMX", 0xCE, 13, 2) + k1_5 + kEnd},
        {"-2.5 with 1 decimal", [](MemStore& s) { s.set_number("MMEMX", -2.5, 1); },
         header("MMEMX", 0xCE, 12, 1) + kMinus2_5 + kEnd},
        {"name cut to 10", [](MemStore& s) { s.set_text("MMEMABCDEFGHIJ", "Z"); },
         header("MMEMABCDEF", 0xC3, 2, 0) + std::string("Z\0", 2) + kEnd},
        {"nothing to save", [](MemStore& s) { s.set_text("MNUMERO", "  7"); }, kEnd},
    };
    for (const auto& c : cases) {
        MemStore s;
        c.fill(s);
        EXPECT_EQ(mem_encode(s), c.file) << c.what;
    }
}

// Eight names go in, and the pattern keeps the six that start with MMEM in any case, dropping
// XMMEM and MNUMERO. Order follows the bytes of the upper-cased names, so the bare MMEM comes
// first and MMEMA_B follows MMEMAVISO because '_' sorts after 'V'.
TEST(MemEncode, RecordsFollowByteOrderOfNamesAndThePattern) {
    MemStore s;
    for (const char* n : {"MMEMCOLOR", "mmemzz", "MMEMA_B", "MMEMAVISO", "MMEM1", "MNUMERO", "XMMEM", "MMEM"})
        s.set_text(n, "x");
    std::string file = mem_encode(s, "mmem*");
    std::vector<std::string> names;
    // Each record here is a 32-byte header plus "x" and its zero, so records start every 34 bytes;
    // c_str() ends the 10-byte name field at its first padding zero.
    for (std::size_t pos = 0; pos + 32 <= file.size(); pos += 32 + 2) names.push_back(file.substr(pos, 10).c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"MMEM", "MMEM1", "MMEMAVISO", "MMEMA_B", "MMEMCOLOR", "MMEMZZ"}));
    EXPECT_EQ(file.back(), '\x1A');
    // Six records of 34 bytes plus the end byte make 205.
    EXPECT_EQ(file.size(), 6 * 34 + 1u);
}

// Bytes 16 and 17 hold the kept length plus one for the zero byte, low byte first. 300 gives 301 =
// 0x012D, hence 0x2D and 0x01. Any text of 65534 bytes or more keeps 65534 and writes 65535 =
// 0xFFFF.
TEST(MemEncode, LongTextIsCutTo65534BytesAndAZeroByte) {
    struct Case {
        std::size_t len;
        unsigned char lo, hi;
        std::size_t kept;
    } cases[] = {{65535, 0xFF, 0xFF, 65534}, {70000, 0xFF, 0xFF, 65534}, {65534, 0xFF, 0xFF, 65534}, {300, 0x2D, 0x01, 300}};
    for (const auto& c : cases) {
        MemStore s;
        s.set_text("MMEMTEXTO", std::string(c.len, 'x'));
        EXPECT_EQ(mem_encode(s), header("MMEMTEXTO", 0xC3, c.lo, c.hi) + std::string(c.kept, 'x') + '\0' + kEnd)
            << c.len;
        MemStore back;
        // Decoding the encoded file gives back the cut text, not the original.
        mem_decode(back, mem_encode(s));
        EXPECT_EQ(back.text("MMEMTEXTO"), std::string(c.kept, 'x'));
    }
}

TEST(MemName, PatternIsCaseInsensitiveWithStarAndQuestionMark) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"MMEMCOLOR", "MMEM*", true}, {"MMEMCOLOR", "mmem*", true}, {"MMEM", "MMEM*", true},
        {"MMEXCOLOR", "MMEM*", false}, {"XMMEM", "MMEM*", false},   {"MNUMERO", "MMEM*", false},
        {"MMEMA", "MMEM?", true},     {"MMEMAB", "MMEM?", false},   {"MMEMCOLOR", "*COLOR", true},
        {"MMEMCOLOR", "M*R", true},   {"MMEMCOLOR", "MMEMCOLOR", true}, {"MMEMCOLO", "MMEMCOLOR", false},
    };
    // '*' matches any run of characters including none (MMEM against "MMEM*"), '?' matches exactly
    // one, and with no wildcard the whole name must match.
    for (const auto& c : cases) EXPECT_EQ(mem_name_matches(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Decoding lays the file over a store: its records overwrite or add values, and variables absent
// from the file stay as they were. The return value counts the records read, 2 here.
TEST(MemDecode, RestoreChangesValuesAndCreatesUnknownVariables) {
    MemStore s;   // the built-in defaults
    s.set_text("MMEMCOLOR", "N/W");
    s.set_text("MMEMAVISO", "+");
    s.set_number("MMEMPAGINA", 66);
    const std::string file = header("MMEMCOLOR", 0xC3, 4, 0) + std::string("W/B\0", 4) +
                             header("MMEMNUEVO", 0xC3, 2, 0) + std::string("x\0", 2) + kEnd;
    EXPECT_EQ(mem_decode(s, file), 2);
    EXPECT_EQ(s.text("MMEMCOLOR"), "W/B");
    EXPECT_EQ(s.text("MMEMAVISO"), "+");       // absent from the file: default kept
    EXPECT_EQ(s.number("MMEMPAGINA"), 66);
    EXPECT_EQ(s.text("mmemnuevo"), "x");       // unknown to the program: kept ...
    MemStore only_file;
    mem_decode(only_file, file);
    // Erasing the one variable the program knew leaves only the record that came from the file,
    // which must encode again byte for byte.
    only_file.erase("MMEMCOLOR");
    EXPECT_EQ(mem_encode(only_file), header("MMEMNUEVO", 0xC3, 2, 0) + std::string("x\0", 2) + kEnd);   // ... and written back
}

// One record of each of the five type bytes, with logicals and dates given twice: decoding yields
// 8 values, and encoding them reproduces the same bytes.
TEST(MemDecode, AllFiveTypesAreReadAndWrittenBackUnchanged) {
    const std::string file = header("MMEMA", 0xC3, 3, 0) + std::string("ok\0", 3) +
                             header("MMEMB", 0xCE, 5, 0) + k66 +        // an unusual width survives
                             header("MMEMC", 0xCE, 13, 2) + k1_5 +
                             header("MMEMD", 0xC4, 1, 0) + kJd2458849 +
                             header("MMEME", 0xC4, 1, 0) + std::string(8, '\0') +   // empty date
                             header("MMEMF", 0xCC, 1, 0) + bytes({1}) +
                             header("MMEMG", 0xCC, 1, 0) + bytes({0}) +
                             header("MMEMH", 0xD4, 1, 0) + kJd2458849_5 + kEnd;
    MemStore s;
    EXPECT_EQ(mem_decode(s, file), 8);
    EXPECT_EQ(*s.find("MMEMA"), MemValue::character("ok"));
    EXPECT_EQ(*s.find("MMEMB"), MemValue::numeric(66, 0, 5));
    EXPECT_EQ(*s.find("MMEMC"), MemValue::numeric(1.5, 2, 10));
    EXPECT_EQ(*s.find("MMEMD"), MemValue::date(2458849));
    EXPECT_EQ(*s.find("MMEME"), MemValue::date(0));
    EXPECT_EQ(*s.find("MMEMF"), MemValue::boolean(true));
    EXPECT_EQ(*s.find("MMEMG"), MemValue::boolean(false));
    EXPECT_EQ(*s.find("MMEMH"), MemValue::datetime(2458849.5));
    EXPECT_EQ(mem_encode(s), file);
}

// Decoding keeps every whole record before the first one it cannot complete. A header with an
// unknown or zero type is skipped as 32 bytes and reading goes on, and a type letter without its
// high bit is still read.
TEST(MemDecode, DamagedFilesGiveWhatCanBeRead) {
    const std::string good = header("MMEMA", 0xC3, 2, 0) + std::string("1\0", 2);
    const std::string good2 = header("MMEMB", 0xC3, 2, 0) + std::string("2\0", 2);
    std::string garbage;
    unsigned x = 12345;
    // A fixed seed and a linear congruential step make the 5000 garbage bytes the same on every
    // run.
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> names;   // variables read, in order
    } cases[] = {
        {"empty file", "", {}},
        {"end byte only", kEnd, {}},
        {"no end byte", good, {"MMEMA"}},
        {"truncated header", good + header("MMEMB", 0xC3, 2, 0).substr(0, 20), {"MMEMA"}},
        {"truncated text", good + header("MMEMB", 0xC3, 10, 0) + "abcd", {"MMEMA"}},
        {"truncated number", good + header("MMEMB", 0xCE, 10, 0) + k66.substr(0, 5), {"MMEMA"}},
        {"truncated date", good + header("MMEMB", 0xC4, 1, 0) + "\0\0", {"MMEMA"}},
        {"logical without its byte", good + header("MMEMB", 0xCC, 1, 0), {"MMEMA"}},
        {"unknown type skipped as a bare header", header("MMEMX", 0xC1, 2, 0) + good + kEnd, {"MMEMA"}},
        {"zero type skipped", good + header("MMEMX", 0x00, 0, 0) + good2 + kEnd, {"MMEMA", "MMEMB"}},
        {"type letter without high bit", header("MMEMA", 'C', 2, 0) + std::string("1\0", 2) + kEnd, {"MMEMA"}},
        {"empty name dropped", header("", 0xC3, 2, 0) + std::string("1\0", 2) + good2 + kEnd, {"MMEMB"}},
        {"name without terminator", header("MMEMABCDEFG", 0xC3, 2, 0) + std::string("1\0", 2), {"MMEMABCDEF"}},
        {"character of length 0", header("MMEMA", 0xC3, 0, 0) + good2, {"MMEMA", "MMEMB"}},
        {"data after the end byte ignored", good + kEnd + std::string(40, 'x'), {"MMEMA"}},
    };
    for (const auto& c : cases) {
        MemStore s;
        mem_decode(s, c.file);
        std::vector<std::string> names;
        // all() lists the stored names; the expected vectors give them in file order, which here
        // is also byte order.
        for (const auto& [k, v] : s.all()) names.push_back(k);
        EXPECT_EQ(names, c.names) << c.what;
    }
    // Garbage is decoded twice into one store, the second time shifted by 7 bytes to meet other
    // record boundaries, and whatever was kept must still encode to a file ending in the end byte.
    MemStore s;
    mem_decode(s, garbage);   // must simply not crash
    mem_decode(s, garbage.substr(7));
    std::string encoded = mem_encode(s, "*");
    EXPECT_EQ(encoded.back(), '\x1A');
}

// Dates and date-times outside the calendar (a day number that is no day of the years 0-9999, or
// not a number at all) read as the empty date: the 41-byte file that once read one out of range.
TEST(MemDecode, DatesOutsideTheCalendarReadAsEmpty) {
    // Copies the double in the host's byte order, which matches the file's little-endian layout
    // only on little-endian hosts.
    auto as_bytes = [](double d) { return std::string(reinterpret_cast<const char*>(&d), 8); };
    struct Case {
        double stored;
        double read;
    } cases[] = {
        {1e300, 0}, {-1e300, 0}, {-1, 0}, {std::nan(""), 0}, {HUGE_VAL, 0}, {5373485, 0},
        {2458849, 2458849}, {0, 0}, {5373484, 5373484},
    };
    // Each stored value is tried as both a date (0xC4) and a date-time (0xD4) with the same
    // bounds: 5373484 is kept, while 5373485 reads as 0, and so do negatives, NaN and infinity.
    for (const auto& c : cases)
        for (unsigned char type : {0xC4, 0xD4}) {
            MemStore s;
            const std::string file = header("MMEMD", type, 1, 0) + as_bytes(c.stored) + kEnd;
            // A 32-byte header, 8 value bytes and the end byte make 41; the size is checked for
            // one combination only.
            if (c.stored == 1e300 && type == 0xC4) {
                EXPECT_EQ(file.size(), 41u);
            }
            mem_decode(s, file);
            ASSERT_NE(s.find("MMEMD"), nullptr);
            EXPECT_EQ(s.find("MMEMD")->number, c.read) << c.stored << " type " << int(type);
        }
}

// ---- Files --------------------------------------------------------------------------------------

TEST(MemFileName, MemIsAddedWhenTheNameHasNoExtension) {
    // ".MEM" is added only when the last path part has no dot, so the dot in the directory
    // "TLVI18.OLD" does not count, and any existing extension is kept.
    struct Case {
        const char* given;
        const char* used;
    } cases[] = {
        {"TLVMEMOR", "TLVMEMOR.MEM"},
        {"TLVMEMOR.MEM", "TLVMEMOR.MEM"},
        {"TLVMEMOR.RES", "TLVMEMOR.RES"},
        {".\\TLVMEMOR", ".\\TLVMEMOR.MEM"},
        {"\\TLVI18.OLD\\TLVMEMOR", "\\TLVI18.OLD\\TLVMEMOR.MEM"},
        {"\\TLVI18\\TLVMEMOR.MEM", "\\TLVI18\\TLVMEMOR.MEM"},
    };
    for (const auto& c : cases) EXPECT_EQ(mem_file_name(c.given), c.used) << c.given;
}

// Each test gets a fresh temporary root holding a PROG folder registered as the program directory.
// The tests show that plain names are saved inside PROG and names starting with a backslash are
// resolved under the root.
class MemFileTest : public testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tlv-memfile-XXXXXX";
        // mkdtemp fills in the X's of templ in place and returns it, and root_ copies the path
        // before templ goes out of scope.
        root_ = ::mkdtemp(templ);
        prog_ = root_ / "PROG";
        fs::create_directories(prog_);
        tlv::platform::set_program_dir(prog_.string());
    }
    void TearDown() override { fs::remove_all(root_); }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    fs::path root_, prog_;
};

TEST_F(MemFileTest, SaveAndRestoreThroughDosNames) {
    MemStore s;
    s.set_text("MMEMAVISO", "+");
    s.set_number("MMEMPAGINA", 66);
    s.set_text("MNUMERO", "  7");
    // Only the MMEM records reach the file; MNUMERO is left out, as the expected image shows.
    ASSERT_TRUE(mem_save(s, "TLVMEMOR"));
    const std::string image = header("MMEMAVISO", 0xC3, 2, 0) + std::string("+\0", 2) +
                              header("MMEMPAGINA", 0xCE, 10, 0) + k66 + kEnd;
    EXPECT_EQ(read(prog_ / "TLVMEMOR.MEM"), image);

    // A previous installation's file, named in lower case, read by its DOS name.
    fs::create_directories(root_ / "tlvi18");
    // The lower-case directory and file name must still be found through the upper-case backslash
    // path given to mem_restore.
    fs::rename(prog_ / "TLVMEMOR.MEM", root_ / "tlvi18" / "tlvmemor.mem");
    MemStore r;
    r.set_text("MMEMAVISO", "-");
    ASSERT_TRUE(mem_restore(r, "\\TLVI18\\TLVMEMOR.MEM"));
    EXPECT_EQ(r.text("MMEMAVISO"), "+");
    EXPECT_EQ(r.number("MMEMPAGINA"), 66);
    // Saving again over an existing file of another case truncates that same file.
    r.set_text("MMEMAVISO", "-");
    ASSERT_TRUE(mem_save(r, "\\TLVI18\\TLVMEMOR"));
    EXPECT_EQ(read(root_ / "tlvi18" / "tlvmemor.mem"),
              header("MMEMAVISO", 0xC3, 2, 0) + std::string("-\0", 2) + header("MMEMPAGINA", 0xCE, 10, 0) + k66 + kEnd);
    EXPECT_FALSE(fs::exists(root_ / "tlvi18" / "TLVMEMOR.MEM"));

    MemStore untouched;
    untouched.set_text("MMEMAVISO", "+");
    // A failed restore returns false and leaves the store with its one variable.
    EXPECT_FALSE(mem_restore(untouched, "NOFILE"));
    EXPECT_EQ(untouched.all().size(), 1u);
    // Saving into a folder that does not exist fails and does not create the folder.
    EXPECT_FALSE(mem_save(untouched, "\\NODIR\\TLVMEMOR"));
    EXPECT_FALSE(fs::exists(root_ / "NODIR"));
}

// A save is never seen half done: a process killed at any moment of a save leaves the old file or
// the new one, whole (the file is written beside and renamed over the old one).
TEST_F(MemFileTest, AKillDuringASaveLeavesTheOldFileOrTheNewOne) {
    // 400 texts of 200 bytes make an image of over 80000 bytes, so a kill can land inside the
    // write.
    auto store_of = [](char c) {
        MemStore s;
        for (int i = 0; i < 400; ++i) s.set_text("MMEMV" + std::to_string(i), std::string(200, c));
        return s;
    };
    const std::string old_image = mem_encode(store_of('a')), new_image = mem_encode(store_of('b'));
    ASSERT_GT(new_image.size(), 80000u);   // more than a few pages: a write that could be cut
    // Each run first writes the old image whole, then a child saves the new store over and over
    // until it is killed. The delay grows from 200 by 150 microseconds per run, so kills fall at
    // different moments.
    for (int run = 0; run < 20; ++run) {
        ASSERT_TRUE(mem_save(store_of('a'), "TLVMEMOR"));
        // The child never returns into the test: it leaves only through SIGKILL, or through
        // _exit(2) if a save fails.
        pid_t pid = ::fork();
        if (pid == 0) {
            MemStore s = store_of('b');
            for (;;)
                if (!mem_save(s, "TLVMEMOR")) ::_exit(2);   // killed while saving is the point; a failure is not
        }
        ::usleep(static_cast<useconds_t>(200 + run * 150));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // waitpid has reaped the child, so no save is still writing when the file is read.
        const std::string now = read(prog_ / "TLVMEMOR.MEM");
        // Any other content would mean a half-written file had been visible under the final name.
        EXPECT_TRUE(now == old_image || now == new_image) << "run " << run << ": " << now.size() << " bytes";
    }
}

}  // namespace
