// DBF files: value codecs, header reading, foreign writers, damaged files.
#include "runtime/table/dbf.h"

#include "fixture.h"

#include <cmath>
#include <cstring>
#include <iomanip>

namespace tlv::table::testing {
namespace {

// Prefills the buffer with '#' at width w, so any byte the encoder fails to write shows in the
// result. A refusal becomes the text "<overflow>", so the cases below compare refusals and
// successes as plain strings.
std::string enc(double v, int w, int d) {
    std::string out(static_cast<size_t>(w), '#');
    if (!encode_number(v, w, d, out.data())) return "<overflow>";
    return out;
}

// Widths count the sign and the point. 999 fits N3,0 exactly, but 1000 and -100 each need four
// characters. 9.995 rounds to "10.00", which fits width 5 and is refused at width 4. -0.004 rounds
// to zero and is written without a sign.
TEST(NumberCodec, EncodesRightAlignedRoundedOrRefuses) {
    struct Case {
        double v;
        int w, d;
        const char* want;
    } cases[] = {
        {7, 3, 0, "  7"},
        {0, 3, 0, "  0"},
        {-5, 3, 0, " -5"},
        {999, 3, 0, "999"},
        {1000, 3, 0, "<overflow>"},
        {-100, 3, 0, "<overflow>"},
        {1234.5, 14, 2, "       1234.50"},
        {-1234.5, 14, 2, "      -1234.50"},
        {99999999999.99, 14, 2, "99999999999.99"},
        {-9999999999.99, 14, 2, "-9999999999.99"},
        {100000000000.0, 14, 2, "<overflow>"},
        {-99999999999.99, 14, 2, "<overflow>"},
        {1.005, 6, 2, "  1.01"},      // halves away from zero on the decimal value
        {0.125, 5, 2, " 0.13"},
        {-0.125, 5, 2, "-0.13"},
        {2.675, 6, 2, "  2.68"},
        {-0.004, 5, 2, " 0.00"},      // no "-0.00"
        {0.5, 3, 0, "  1"},
        {-0.5, 3, 0, " -1"},
        {9.995, 5, 2, "10.00"},
        {9.995, 4, 2, "<overflow>"},  // rounding carries into one more digit
        {123456789.123, 14, 2, "  123456789.12"},
        {1e300, 20, 2, "<overflow>"},
    };
    // The message names the value and the shape, so a failing row of the table can be found.
    for (const auto& c : cases) EXPECT_EQ(enc(c.v, c.w, c.d), c.want) << c.v << " N" << c.w << "," << c.d;
    // NaN has no digits to write, so it is refused in the same way as a value that does not fit.
    EXPECT_EQ(enc(std::nan(""), 10, 2), "<overflow>");
}

// Leading blanks, leading zeros, trailing blanks, a plus sign, a decimal comma and an exponent are
// all accepted. A field of blanks, stars or letters reads as 0 instead of failing.
TEST(NumberCodec, DecodesWhatWritersLeave) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"       1234.50", 1234.5},
        {"      -1234.50", -1234.5},
        {"              ", 0},
        {"  7", 7},
        {"007", 7},
        {"7  ", 7},
        {"  +3.25", 3.25},
        {" 1,5", 1.5},          // decimal comma of some writers
        {"**********", 0},      // an overflow left by another writer holds no number
        {"  1.5E3", 1500},
        {"abc", 0},
        {"99999999999.99", 99999999999.99},
        {"0.1", 0.1},
    };
    // The length is passed explicitly because a field in a row is not NUL-terminated.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(decode_number(c.text, static_cast<int>(std::strlen(c.text))), c.want) << c.text;
}

// Steps of 7 cents sample -2000.00 to 2000.00. ASSERT_EQ demands the exact double that cents /
// 100.0 gives, not one merely close to it.
TEST(NumberCodec, RoundTripsEveryCentExactly) {
    for (long cents = -200000; cents <= 200000; cents += 7) {
        double v = cents / 100.0;
        // Exactly the field width, with no NUL, so it is read back as std::string(buf, 14).
        char buf[14];
        ASSERT_TRUE(encode_number(v, 14, 2, buf));
        ASSERT_EQ(decode_number(buf, 14), v) << std::string(buf, 14);
    }
}

// The whole-hundredths path and the general routine agree on every value: random cents, random
// doubles of every magnitude, exact halves at every number of decimals, and the values next to
// them (one unit in the last place either side), for every width and number of decimals in use.
TEST(NumberCodec, TheFastPathAgreesWithTheGeneralRoutine) {
    // The fixed seed makes the same values come up on every run.
    std::mt19937_64 rng(20191231);
    // Signed zero, ties at two decimals, values around 1e13 where the wider shapes stop fitting,
    // the smallest subnormal and a tiny fraction.
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 1e13, 1e13 - 0.01, -1e13 + 0.01, 5e-324, 1e-7};
    for (int i = 0; i < 6000; ++i) {
        // Cents up to ±1e15 give values up to ±1e13. Many of these need 17 characters at two
        // decimals, so the two paths must also agree on refusing.
        long long cents = static_cast<long long>(rng() % 2000000000000000ull) - 1000000000000000ll;
        values.push_back(static_cast<double>(cents) / 100.0);
        // The remainder keeps the magnitude under 1000, so the same values also land inside every
        // shape.
        values.push_back(static_cast<double>(cents % 100000) / 100.0);
        int d = static_cast<int>(rng() % 5);
        long long units = static_cast<long long>(rng() % 20000000) - 10000000;
        // For example units 12 and d 1 give 12.5 / 10 = 1.25, which lies exactly between 1.2 and
        // 1.3.
        double half = (static_cast<double>(units) + 0.5) / std::pow(10.0, d);   // a half at d decimals
        values.push_back(half);
        // The neighbours one unit in the last place either side of a tie must round down or up
        // consistently in both routines.
        values.push_back(std::nextafter(half, 1e300));
        values.push_back(std::nextafter(half, -1e300));
        double any;
        // Random bit patterns reach any exponent. NaN and infinities are dropped because they
        // carry no comparable text.
        uint64_t bits = rng();
        std::memcpy(&any, &bits, 8);
        if (std::isfinite(any)) values.push_back(any);
        // An integer times a power of two between 2^-40 and 2^39 is exactly representable, so
        // binary fractions such as 0.375 are covered.
        values.push_back(std::ldexp(static_cast<double>(rng() % 1000000), static_cast<int>(rng() % 80) - 40));
    }
    // Pairs of width and decimals. {3, 0} and {6, 1} make overflow frequent, and {20, 5} leaves
    // room for large values.
    const std::pair<int, int> shapes[] = {{15, 2}, {14, 2}, {13, 2}, {3, 0}, {10, 0}, {10, 4}, {20, 5}, {6, 1}, {12, 3}};
    for (double v : values)
        for (auto [w, d] : shapes) {
            // Both buffers start identical and larger than any width, but only the first w bytes
            // are compared.
            char fast[32], general[32];
            std::memset(fast, '#', sizeof fast);
            std::memset(general, '#', sizeof general);
            bool a = encode_number(v, w, d, fast);
            bool b = encode_number_general(v, w, d, general);
            // Both routines must succeed or refuse together. Seventeen significant digits print
            // enough to identify the failing double.
            ASSERT_EQ(a, b) << std::setprecision(17) << v << " N" << w << "," << d;
            // Text is compared only when both succeeded, since a refused buffer's contents are not
            // checked.
            if (a) {
                ASSERT_EQ(std::string(fast, w), std::string(general, w)) << std::setprecision(17) << v << " N" << w << "," << d;
            }
        }
}

// Dates decode to Julian day numbers and invalid text decodes to 0. From 20191231 to 20200229 is
// 2458909 - 2458849 = 60 days, the 31 of January plus a 29-day February. Each nonzero day must
// encode back to its original text.
TEST(DateCodec, JulianDaysAndText) {
    struct Case {
        const char* text;
        long jd;
    } cases[] = {
        {"20000101", 2451545}, {"20191231", 2458849}, {"20200229", 2458909}, {"19000301", 2415080},
        {"        ", 0},       {"20190230", 0},       {"2019AB01", 0},       {"00000000", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_date(c.text), c.jd) << c.text;
        if (c.jd != 0) {
            char out[8];
            ASSERT_TRUE(encode_date(c.jd, out));
            EXPECT_EQ(std::string(out, 8), c.text);
        }
    }
    // Day 0 encodes as eight blanks, the inverse of decoding a blank date.
    char out[8];
    ASSERT_TRUE(encode_date(0, out));
    EXPECT_EQ(std::string(out, 8), "        ");
}

// Each test gets its own temporary directory and a table path inside it.
class DbfFile : public ::testing::Test {
protected:
    TempDir dir;
    // This depends on dir being declared before path, so dir is already constructed when path is
    // initialised.
    std::string path = dir.path("T.DBF");
    void make(const std::vector<FieldDef>& f) {
        Err e;
        std::string m;
        // A fatal assertion in this void helper only returns from the helper; the calling test
        // goes on running.
        ASSERT_TRUE(Dbf::create(path, f, e, m)) << m;
    }
    // The second argument asks for a writable opening, as the over-count test shows by passing its
    // writable flag there.
    std::unique_ptr<Dbf> open(Err& e, std::string& m) { return Dbf::open(path, true, e, m); }
    // A table of three rows ("r0".."r2" in A, N blank); gives the file's bytes.
    std::string make_three_rows() {
        // The record length is 1 + 3 + 5 = 9, and the header is 32 + 2 * 32 + 1 = 97 bytes.
        make({{"A", 'C', 3, 0}, {"N", 'N', 5, 0}});
        Workspace ws;
        EXPECT_TRUE(ws.cur().use(path));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(ws.ADDREC(0));
            ws.cur().put_text("A", "r" + std::to_string(i));
        }
        // The file is read only after close_all has returned true.
        EXPECT_TRUE(ws.close_all());
        return read_file(path);
    }
};

// Header length 161 is 32 + 4 * 32 + 1, and the file adds one end byte, giving 162. The record
// length is a leading byte plus the field widths: 1 + 3 + 2 + 8 + 14 = 28. Descriptors start at 32
// * k, with the type at offset 11, the width at 16 and the decimals at 17.
TEST_F(DbfFile, CreatesTheDocumentedHeader) {
    make({{"empresa", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"PERINI", 'D', 8, 0}, {"SALDO", 'N', 14, 2}});
    std::string b = read_file(path);
    ASSERT_EQ(b.size(), 32u + 4 * 32 + 1 + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
    EXPECT_EQ(b[4] | b[5] | b[6] | b[7], 0);                       // no rows
    EXPECT_EQ(static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8), 161);
    EXPECT_EQ(static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8), 1 + 3 + 2 + 8 + 14);
    EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x02);           // code page 850
    // The lower-case name is stored upper-case and padded with NUL to its slot.
    EXPECT_EQ(std::string(b.data() + 32, 8), std::string("EMPRESA\0", 8));
    EXPECT_EQ(b[32 + 11], 'N');
    EXPECT_EQ(b[32 + 16], 3);
    // 32 * 4 is the fourth descriptor, SALDO.
    EXPECT_EQ(b[32 * 4 + 11], 'N');
    EXPECT_EQ(b[32 * 4 + 16], 14);
    EXPECT_EQ(b[32 * 4 + 17], 2);
    EXPECT_EQ(static_cast<unsigned char>(b[160]), 0x0D);
    EXPECT_EQ(static_cast<unsigned char>(b[161]), 0x1A);
}

// Each list must be refused with BadArgument. The cases are an empty list, a name starting with a
// digit, an eleven-character name, widths out of range, an unknown type, names equal apart from
// case, and a hyphen in a name.
TEST_F(DbfFile, RefusesBadFieldLists) {
    std::vector<std::vector<FieldDef>> bad = {
        {},
        {{"1ABC", 'C', 5, 0}},
        {{"ELEVENCHARS", 'C', 5, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'C', 255, 0}},
        {{"A", 'N', 21, 0}},
        {{"A", 'N', 3, 2}},      // no room for the point
        {{"A", 'X', 3, 0}},
        {{"A", 'C', 3, 0}, {"a", 'C', 3, 0}},
        {{"A-B", 'C', 3, 0}},
    };
    for (const auto& f : bad) {
        Err e;
        std::string m;
        // The empty list has no first name to print.
        EXPECT_FALSE(Dbf::create(path, f, e, m)) << (f.empty() ? "" : f[0].name);
        EXPECT_EQ(e, Err::BadArgument);
    }
}

// The row is one leading byte then N5,1, C4, D8 and L1, 19 bytes in all. -12.34 at one decimal
// becomes "-12.3", right-aligned in five characters.
TEST_F(DbfFile, PutsAndGetsEveryType) {
    make({{"N", 'N', 5, 1}, {"C", 'C', 4, 0}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}});
    Err e;
    std::string m;
    auto t = open(e, m);
    ASSERT_TRUE(t) << m;
    std::vector<char> row(static_cast<size_t>(t->record_length()));
    t->blank_row(row.data());
    EXPECT_EQ(t->put_number(row.data(), 0, -12.34), Err::None);
    // The five-byte text keeps only its first four bytes.
    EXPECT_EQ(t->put_text(row.data(), 1, "\xA5" "and\xA3"), Err::None);   // cut at 4 bytes
    EXPECT_EQ(t->put_date(row.data(), 2, jd_from_ymd(2019, 12, 31)), Err::None);
    EXPECT_EQ(t->put_text(row.data(), 3, "T"), Err::None);
    EXPECT_EQ(std::string(row.data(), row.size()), " -12.3\xA5" "and20191231T");
    EXPECT_DOUBLE_EQ(t->number(row.data(), 0), -12.3);
    EXPECT_EQ(t->date(row.data(), 2), jd_from_ymd(2019, 12, 31));
    // Text put into a date field is checked as a date, so February 30 is refused with Type.
    // Mismatched kinds are refused with Type as well.
    EXPECT_EQ(t->put_text(row.data(), 2, "20190230"), Err::Type);
    EXPECT_EQ(t->put_text(row.data(), 2, "20200101"), Err::None);
    EXPECT_EQ(t->put_text(row.data(), 0, "12"), Err::Type);
    EXPECT_EQ(t->put_number(row.data(), 1, 12), Err::Type);
    EXPECT_EQ(t->put_date(row.data(), 0, 5), Err::Type);
}

// The row is the leading byte, A "xx", N " 42" and B "yy". Both 1000 and -100 need four characters
// for N3, and after each refusal every byte, including the neighbouring fields, is unchanged.
TEST_F(DbfFile, NumberThatDoesNotFitLeavesTheRowAsItWas) {
    make({{"A", 'C', 2, 0}, {"N", 'N', 3, 0}, {"B", 'C', 2, 0}});
    Err e;
    std::string m;
    auto t = open(e, m);
    ASSERT_TRUE(t);
    std::string row = " xx 42yy";
    EXPECT_EQ(t->put_number(row.data(), 1, 1000), Err::Overflow);
    EXPECT_EQ(t->put_number(row.data(), 1, -100), Err::Overflow);
    EXPECT_EQ(row, " xx 42yy");
}

// Tables written by another program: perl's XBase module writes dBase III files.
TEST_F(DbfFile, ReadsATableWrittenByAnotherProgram) {
    // The test is skipped rather than failed where the module cannot load.
    if (std::system("/usr/bin/perl -MXBase -e 1 2>/dev/null") != 0) GTEST_SKIP() << "perl XBase not installed";
    path = dir.path("empre.dbf");   // the module insists on this spelling of the extension
    // The second record has an empty date and is then marked deleted.
    std::string script =
        "use XBase; my $t = XBase->create(name => '" + path +
        "', field_names => ['NUMERO','NOMBRE','PERINI','SALDO'], field_types => ['N','C','D','N'],"
        " field_lengths => [3,35,8,14], field_decimals => [0,undef,undef,2]) or die XBase->errstr;"
        " $t->set_record(0, 7, 'EMPRESA SIETE', '20190101', -1234.5);"
        " $t->set_record(1, 50, 'OTRA', '', 99999999.99);"
        " $t->delete_record(1); $t->close;";
    write_file(dir.path("write.pl"), script);
    std::string cmd = "/usr/bin/perl " + dir.path("write.pl");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Workspace ws;
    Area& a = ws.cur();
    ASSERT_TRUE(a.use(path, "EMPRE")) << ws.message();
    ASSERT_FALSE(a.eof());
    EXPECT_EQ(a.num("NUMERO"), 7);
    // Character fields come back padded to their width: 13 characters plus 22 blanks make 35.
    EXPECT_EQ(a.text("NOMBRE"), "EMPRESA SIETE" + std::string(22, ' '));
    EXPECT_EQ(a.date("PERINI"), jd_from_ymd(2019, 1, 1));
    EXPECT_EQ(a.num("SALDO"), -1234.5);
    // With deleted rows not hidden, skip(1) stops on the deleted second row.
    ws.set_deleted_hidden(false);
    a.skip(1);
    EXPECT_TRUE(a.deleted());
    EXPECT_EQ(a.num("NUMERO"), 50);
    // An empty date field reads as day 0.
    EXPECT_EQ(a.date("PERINI"), 0);
    EXPECT_EQ(a.num("SALDO"), 99999999.99);
}

// Other writers' version bytes, extra header bytes and unknown field types.
TEST_F(DbfFile, ToleratesForeignVariants) {
    // The record length is 1 + 3 + 10 = 14, matching the 14-byte row below.
    make({{"A", 'C', 3, 0}, {"M", 'C', 10, 0}});
    std::string b = read_file(path);
    // A memo field type, a row, and 263 extra header bytes as some writers leave.
    poke(b, 32 * 2 + 11, 'M');
    // 97 bytes of real header plus 263 zero bytes make hl = 360, stored low byte first in bytes 8
    // and 9. Byte 4 sets the row count to 1.
    std::string hdr = b.substr(0, 32 * 3 + 1) + std::string(263, '\0');
    unsigned hl = static_cast<unsigned>(hdr.size());
    hdr[8] = static_cast<char>(hl & 0xFF);
    hdr[9] = static_cast<char>(hl >> 8);
    hdr[4] = 1;
    std::string rows = " abc0000000012";
    // Each version byte is tried on a freshly written file with a new workspace.
    for (unsigned char v : {0x83, 0x30, 0xF5, 0x03}) {
        hdr[0] = static_cast<char>(v);
        write_file(path, hdr + rows);   // no end byte: some writers omit it
        Workspace ws;
        ASSERT_TRUE(ws.cur().use(path)) << std::hex << int(v) << " " << ws.message();
        EXPECT_EQ(ws.cur().text("A"), "abc");
        EXPECT_EQ(ws.cur().text("M"), "0000000012");
    }
}

// Damaged tables: a clear error, never a crash or a wrong row.
TEST_F(DbfFile, DamagedHeadersGiveAClearError) {
    // Each damage function takes a copy of the good 125-byte file (97 + 3 * 9 + 1) and returns the
    // altered bytes. Dbf::open and Workspace::use must both refuse with the same error and a
    // non-empty message. A header length of 40 is below 97, 0x4000 exceeds the file, a record
    // length of 5 is below 9, and the byte at 96 is the descriptor terminator.
    const std::string good = make_three_rows();
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        Err want;
    } cases[] = {
        {"empty file", [](std::string) { return std::string(); }, Err::BadHeader},
        {"truncated header", [](std::string b) { return b.substr(0, 40); }, Err::BadHeader},
        {"header length below the descriptors", [](std::string b) { poke(b, 8, 40); poke(b, 9, 0); return b; }, Err::BadHeader},
        {"header length beyond the file", [](std::string b) { poke(b, 8, 0); poke(b, 9, 0x40); return b; }, Err::Truncated},
        {"record length shorter than the fields", [](std::string b) { poke(b, 10, 5); return b; }, Err::BadHeader},
        {"field of width 0", [](std::string b) { poke(b, 32 + 16, 0); return b; }, Err::BadHeader},
        {"field name of control bytes", [](std::string b) { poke(b, 32, 1); return b; }, Err::BadHeader},
        {"empty field name", [](std::string b) { poke(b, 32, 0); return b; }, Err::BadHeader},
        {"too many decimals", [](std::string b) { poke(b, 64 + 17, 5); return b; }, Err::BadHeader},
        {"older layout", [](std::string b) { poke(b, 0, 0x02); return b; }, Err::BadHeader},
        {"48-byte descriptors", [](std::string b) { poke(b, 0, 0x04); return b; }, Err::BadHeader},
        {"no terminator, descriptors run on", [](std::string b) { poke(b, 96, 'X'); return b; }, Err::BadHeader},
    };
    for (const auto& c : cases) {
        write_file(path, c.damage(good));
        Err e = Err::None;
        std::string m;
        auto t = Dbf::open(path, true, e, m);
        EXPECT_FALSE(t) << c.what;
        EXPECT_EQ(e, c.want) << c.what << ": " << m;
        Workspace ws;
        EXPECT_FALSE(ws.cur().use(path)) << c.what;
        EXPECT_EQ(ws.error(), c.want) << c.what;
        EXPECT_FALSE(ws.message().empty());
    }
}

// A header that counts rows the file does not hold (a power cut, a network client that died): the
// table opens with the whole rows it has, says how many were lost, and a writable opening puts the
// count right in the file, which another reader then reads whole.
TEST_F(DbfFile, AHeaderThatOverCountsOpensWithTheWholeRows) {
    const std::string good = make_three_rows();
    // hlen is 125 - 1 - 27 = 97.
    const size_t reclen = 1 + 3 + 5, hlen = good.size() - 1 - 3 * reclen;
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        long rows, missing;
    } cases[] = {
        {"count larger than the file", [](std::string b) { poke(b, 4, 9); return b; }, 3, 6},
        {"the last row cut", [](std::string b) { return b.substr(0, b.size() - 5); }, 2, 1},
        {"the end byte and two rows gone", [&](std::string b) { return b.substr(0, hlen + reclen); }, 1, 2},
    };
    // A count of 9 over 3 rows leaves 6 missing. Cutting 5 bytes removes the end byte and part of
    // the third row, leaving 2 whole rows. Keeping hlen + reclen bytes leaves one row.
    for (const auto& c : cases) {
        const std::string damaged = c.damage(good);
        for (bool writable : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (writable ? ", writable" : ", read-only"));
            write_file(path, damaged);
            Err e = Err::None;
            std::string m;
            auto t = Dbf::open(path, writable, e, m);
            ASSERT_TRUE(t) << m;
            EXPECT_EQ(t->count(), c.rows);
            EXPECT_EQ(t->missing_rows(), c.missing);
            // The table is closed before the file's bytes are inspected.
            t.reset();
            if (!writable) {
                EXPECT_EQ(read_file(path), damaged);   // nothing written by a reader
                continue;
            }
            // This opening still reports the loss. The corrected count is checked only after
            // close_all, and a later opening reports nothing missing.
            Workspace ws;
            ASSERT_TRUE(ws.cur().use(path)) << ws.message();
            EXPECT_EQ(ws.cur().missing_rows(), c.missing);
            EXPECT_EQ(ws.cur().reccount(), c.rows);
            std::vector<std::string> seen;
            for (ws.cur().go_top(); !ws.cur().eof(); ws.cur().skip(1)) seen.push_back(ws.cur().text("A"));
            ASSERT_EQ(static_cast<long>(seen.size()), c.rows);
            // Field A is three wide, so "r0" reads back as "r0 ".
            for (long i = 0; i < c.rows; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], "r" + std::to_string(i) + " ");
            EXPECT_TRUE(ws.close_all());
            // The file says what it holds: header count, whole rows, end byte.
            std::string now = read_file(path);
            // At most three rows, so the low count byte holds the whole value. For one row the
            // size is 97 + 9 + 1 = 107.
            EXPECT_EQ(static_cast<unsigned char>(now[4]), c.rows);
            EXPECT_EQ(now.size(), hlen + static_cast<size_t>(c.rows) * reclen + 1);
            EXPECT_EQ(now.back(), '\x1A');
            Workspace again;
            ASSERT_TRUE(again.cur().use(path));
            EXPECT_EQ(again.cur().missing_rows(), 0);
            // An append goes after the whole rows.
            ASSERT_TRUE(again.ADDREC(0));
            again.cur().put_text("A", "new");
            ASSERT_TRUE(again.cur().unlock());
            EXPECT_EQ(again.cur().reccount(), c.rows + 1);
        }
    }
}

// A file that does not exist reports Missing, distinct from the BadHeader an empty file gives.
TEST_F(DbfFile, MissingFileIsReportedAsMissing) {
    Workspace ws;
    EXPECT_FALSE(ws.cur().use(dir.path("NONE.DBF")));
    EXPECT_EQ(ws.error(), Err::Missing);
}

}  // namespace
}  // namespace tlv::table::testing
