// Index files: key expressions, the B-tree under changes, and indexes that must not be trusted.
#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace tlv::table::testing {
namespace {

// The last value of each field is where it starts in the record: 1 for CLAVE, then the previous
// start plus the previous width (NUMERO 9, EMPRESA 12, APARTADO 15, PERINI 17, TEXTO 25). TEXTO is
// 79 wide so that TEXTO+TEXTO, at 158 bytes, goes past the 100-byte key limit.
std::vector<Field> sample_fields() {
    std::vector<Field> f = {{"CLAVE", 'C', 8, 0, 1},  {"NUMERO", 'N', 3, 0, 9}, {"EMPRESA", 'N', 3, 0, 12},
                            {"APARTADO", 'C', 2, 0, 15}, {"PERINI", 'D', 8, 0, 17}, {"TEXTO", 'C', 79, 0, 25}};
    return f;
}

TEST(KeyExpr, ParsesTheProgramsExpressionsAndRefusesOthers) {
    // ok says whether parsing must succeed, and numeric and length are checked only then. Text
    // keys add up their parts: str(EMPRESA) takes EMPRESA's own width 3, plus APARTADO's 2, for 5,
    // and dtos(PERINI)+CLAVE is 8+8=16. A bare N or D field gives an 8-byte numeric key.
    struct Case {
        const char* text;
        bool ok;
        bool numeric;
        int length;
    } cases[] = {
        {"CLAVE", true, false, 8},
        {"NUMERO", true, true, 8},
        {"str(EMPRESA)+APARTADO", true, false, 5},
        {"str(EMPRESA,3)+APARTADO", true, false, 5},
        {"STR( empresa , 3 ) + apartado", true, false, 5},
        {"APARTADO+str(EMPRESA,3)", true, false, 5},
        {"str(EMPRESA,5,1)", true, false, 5},
        {"dtos(PERINI)+CLAVE", true, false, 16},
        {"PERINI", true, true, 8},
        {"", false, false, 0},
        {"NOPE", false, false, 0},
        {"str(APARTADO)", false, false, 0},
        {"NUMERO+APARTADO", false, false, 0},
        {"str(EMPRESA,0)", false, false, 0},
        {"str(EMPRESA,3,2)", false, false, 0},
        {"upper(CLAVE)", false, false, 0},
        {"CLAVE+", false, false, 0},
        {"(CLAVE)", false, false, 0},
        {"CLAVE-APARTADO", false, false, 0},
        {"str(EMPRESA", false, false, 0},
        {"TEXTO+TEXTO", false, false, 0},   // longer than 100 bytes
        {"dtos(CLAVE)", false, false, 0},
    };
    for (const auto& c : cases) {
        KeyExpr e;
        std::string why;
        bool ok = parse_key_expr(c.text, sample_fields(), e, why);
        EXPECT_EQ(ok, c.ok) << c.text << ": " << why;
        // Every refusal must give a reason in why; kind and length are compared only for accepted
        // expressions.
        if (!ok) {
            EXPECT_FALSE(why.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(e.numeric, c.numeric) << c.text;
        EXPECT_EQ(e.length, c.length) << c.text;
    }
    // same_as treats str(EMPRESA) and STR(EMPRESA,3) alike, since case is ignored and 3 is
    // EMPRESA's own width, but the same parts in the other order make a different key.
    KeyExpr a, b, c;
    std::string why;
    ASSERT_TRUE(parse_key_expr("str(EMPRESA)+APARTADO", sample_fields(), a, why));
    ASSERT_TRUE(parse_key_expr("STR(EMPRESA,3)+APARTADO", sample_fields(), b, why));
    ASSERT_TRUE(parse_key_expr("APARTADO+str(EMPRESA,3)", sample_fields(), c, why));
    EXPECT_TRUE(a.same_as(b));
    EXPECT_FALSE(a.same_as(c));
}

TEST(KeyExpr, EvaluatesRows) {
    TempDir dir;
    Err e;
    std::string m;
    ASSERT_TRUE(Dbf::create(dir.path("K.DBF"),
                            {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"PERINI", 'D', 8, 0}, {"V", 'N', 6, 2}},
                            e, m));
    auto t = Dbf::open(dir.path("K.DBF"), false, e, m);
    ASSERT_TRUE(t);
    // Each row is the record's bytes: one leading byte, then EMPRESA (3), APARTADO (2), PERINI (8)
    // and V (6). The cases cover a blank number read as 0, leading zeros dropped ("007" gives "
    // 7"), 123 too wide for str(,2) giving "**", -1.25 at one decimal giving "  -1.3", and the
    // impossible date 20190230 giving eight blanks from dtos.
    struct Case {
        const char* expr;
        const char* row;
        const char* key;
    } cases[] = {
        {"str(EMPRESA,3)+APARTADO", "   7B 20190101  1.50", "  7B "},
        {"str(EMPRESA,3)+APARTADO", "    B         -1.50", "  0B "},
        {"str(EMPRESA,3)+APARTADO", " 007B         -1.50", "  7B "},
        {"str(EMPRESA)+APARTADO", " 998PE        ", "998PE"},
        {"APARTADO+str(EMPRESA,3)", "  50I3        ", "I3 50"},
        {"str(EMPRESA,2)", " 123", "**"},
        {"str(V,6,1)+dtos(PERINI)", "    1 20191231 -1.25", "  -1.320191231"},
        {"dtos(PERINI)", "    1 20190230", "        "},
    };
    for (const auto& c : cases) {
        KeyExpr k;
        std::string why;
        ASSERT_TRUE(parse_key_expr(c.expr, t->fields(), k, why)) << why;
        std::string row(c.row);
        // Padding with blanks gives eval a whole record to read, and the fields the row text does
        // not reach are blank.
        row.resize(static_cast<size_t>(t->record_length()), ' ');
        // Filled with '?' so any byte that eval leaves unwritten shows up in the comparison.
        std::string out(static_cast<size_t>(k.length), '?');
        k.eval(*t, row.data(), out.data());
        EXPECT_EQ(out, c.key) << c.expr << " on [" << c.row << "]";
    }
}

// Random appends and key changes against a model of the order, for a tiny fan-out (4 entries per
// block, so the tree is deep and splits and frees blocks all the time), the program's five-byte
// key, and a numeric key.
struct TreeCase {
    const char* name;
    std::vector<FieldDef> fields;
    const char* expr;
    int ops;
};

// Lets gtest name a case by its name instead of printing its bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class TreeUnderChanges : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeUnderChanges, MatchesAModelAndAFullRebuild) {
    const TreeCase& tc = GetParam();
    TempDir dir;
    Workspace ws;
    std::string dbf = dir.path("T.DBF"), ndx = dir.path("T.NDX");
    make_table(ws, 1, dbf, tc.fields, "T", ndx, tc.expr);
    Area& a = ws.cur();
    Area& other = *ws.area(2);   // a second instance keeps a cached view of the same index
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.index_add(ndx));
    std::mt19937 rng(12345);
    // The key is always field 1, so its type decides which kind of value random_key writes.
    const bool numeric = tc.fields[0].type == 'N';
    auto random_key = [&](int row) {
        // Few distinct values: long runs of equal keys cross block boundaries.
        int v = static_cast<int>(rng() % 9);
        // Numeric keys take one of nine values, -20 to 60 in steps of 10. Text keys are a letter A
        // to I, followed one time in three by a digit from row % 7.
        if (numeric) a.put_num(1, v * 10 - 20);
        else a.put_text(1, std::string(1, static_cast<char>('A' + v)) + (rng() % 3 ? "" : std::to_string(row % 7)));
    };
    long rows = 0;
    for (int op = 0; op < tc.ops; ++op) {
        // Appends until there are 5 rows, then on about one op in three. Otherwise a random
        // existing row is locked and its key changed, which moves its entry in the tree.
        if (rows < 5 || rng() % 3 == 0) {
            ASSERT_TRUE(ws.ADDREC(0));
            ++rows;
            if (rng() % 4) random_key(static_cast<int>(rows));   // some rows keep the blank key
        } else {
            ASSERT_TRUE(a.go_to(1 + static_cast<long>(rng() % rows)));
            ASSERT_TRUE(ws.RECLOCK(0));
            random_key(op);
        }
        EXPECT_TRUE(a.unlock());
        // The full check runs at op 0, at every 97th op and after the last. It compares the
        // entries with a model read from the table, runs the tree's own verify inside a read
        // bracket, and checks that the second area's walk gives the same record order.
        if (op % 97 == 0 || op == tc.ops - 1) {
            Entries got = index_entries(a);
            ASSERT_EQ(got, model_entries(dbf, tc.expr)) << "after op " << op;
            std::string why;
            ASSERT_TRUE(a.index()->begin_read());
            EXPECT_TRUE(a.index()->verify(why)) << why;
            a.index()->end_read();
            // The other instance walks the same order through its cache.
            std::vector<long> want;
            for (auto& [k, r] : got) want.push_back(r);
            ASSERT_EQ(walk(other), want) << "after op " << op;
        }
    }
    // Seeks agree with the model: the first entry of each key.
    if (!numeric) {
        Entries all = index_entries(a);
        for (char c = 'A'; c <= 'J'; ++c) {
            std::string v(1, c);
            auto it = std::find_if(all.begin(), all.end(), [&](auto& e) { return e.first.rfind(v, 0) == 0; });
            EXPECT_EQ(a.seek(v), it != all.end()) << v;
            if (it != all.end()) {
                EXPECT_EQ(a.recno(), it->second) << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TreeUnderChanges,
    ::testing::Values(TreeCase{"Fanout4", {{"K", 'C', 100, 0}, {"PAD", 'C', 3, 0}}, "K", 1500},
                      TreeCase{"FiveBytes", {{"K", 'C', 5, 0}}, "K", 3000},
                      TreeCase{"Numeric", {{"N", 'N', 4, 0}}, "N", 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// A rebuild orders (key, record number) for every shape of key the sort treats apart: keys that
// share a word with the record number, keys of eight bytes, longer keys and numbers; rows in
// order, in reverse and shuffled, with many equal keys.
TEST(Rebuild, OrdersEveryShapeOfKey) {
    struct Case {
        const char* name;
        FieldDef field;
        const char* expr;
    } cases[] = {
        {"five bytes", {"K", 'C', 5, 0}, "K"},
        {"seven bytes", {"K", 'C', 7, 0}, "K"},
        {"eight bytes", {"K", 'C', 8, 0}, "K"},
        {"twelve bytes", {"K", 'C', 12, 0}, "K"},
        {"number", {"K", 'N', 9, 2}, "K"},
    };
    // Each key shape is loaded in three insert orders; only the first letter of the order name is
    // tested.
    const char* orders[] = {"ascending", "descending", "shuffled"};
    for (const Case& c : cases)
        for (const char* order : orders) {
            TempDir dir;
            Workspace ws;
            const std::string dbf = dir.path("R.DBF"), ndx = dir.path("R.NDX");
            make_table(ws, 1, dbf, {c.field, {"PAD", 'C', 3, 0}}, "R");
            Area& a = ws.cur();
            std::vector<int> values;
            // 700 rows over the values 0 to 233, so neighbours in key order often have equal keys.
            for (int i = 0; i < 700; ++i) values.push_back(i / 3);   // each value three times
            if (order[0] == 'd') std::reverse(values.begin(), values.end());
            if (order[0] == 's') std::shuffle(values.begin(), values.end(), std::mt19937(7));
            for (int v : values) {
                ASSERT_TRUE(ws.ADDREC(0));
                if (c.field.type == 'N') {
                    // The numbers run from (0-350)*1.25 = -437.5 up to (233-350)*1.25 = -146.25,
                    // so all of them are negative.
                    ASSERT_TRUE(a.put_num(1, (v - 350) * 1.25));
                } else {
                    // Values differ in their first and in their last byte.
                    std::string k(static_cast<size_t>(c.field.width), ' ');
                    // For v = 27 a five-byte key is "B   1": the first byte cycles every 26 values
                    // and the last byte counts the cycles, so the order depends on bytes at both
                    // ends.
                    k[0] = static_cast<char>('A' + v % 26);
                    k.back() = static_cast<char>('0' + v / 26);
                    ASSERT_TRUE(a.put_text(1, k));
                }
                EXPECT_TRUE(a.unlock());
            }
            // The index is created only after all rows exist, so every entry comes from the
            // rebuild.
            ASSERT_TRUE(a.index_create(ndx, c.expr)) << ws.message();
            EXPECT_EQ(index_entries(a), model_entries(dbf, c.expr)) << c.name << ", " << order;
        }
}

// An index that cannot be trusted is rebuilt, never used.
class UntrustedIndex : public ::testing::Test {
protected:
    TempDir dir;
    std::string dbf = dir.path("C.DBF"), ndx = dir.path("C.NDX");
    std::string good;
    Entries want;
    // Holds 300 rows with EMPRESA (i*37)%101 and APARTADO alternating. The workspace is closed
    // before good and want are taken, so both come from the finished files.
    void SetUp() override {
        Workspace ws;
        make_table(ws, 1, dbf, carac_fields(), "C", ndx, kCaracKey);
        for (int i = 0; i < 300; ++i) add_row(ws, (i * 37) % 101, i % 2 ? "B " : "PE");
        EXPECT_TRUE(ws.close_all());
        good = read_file(ndx);
        want = model_entries(dbf, kCaracKey);
    }
    static void put32(std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) poke(b, at + i, static_cast<char>(v >> (8 * i)));
    }
};

TEST_F(UntrustedIndex, IsRebuiltWhenOpenedWithItsExpression) {
    std::string other_expr;
    {
        Workspace ws;
        ASSERT_TRUE(ws.cur().use(dbf));
        ASSERT_TRUE(ws.cur().index_create(dir.path("OTHER.NDX"), "APARTADO+str(EMPRESA,3)"));
        other_expr = read_file(dir.path("OTHER.NDX"));
    }
    // The offsets follow the index layout as these cases use it. Blocks are 512 bytes, and block 0
    // holds the root block number at 0, the entry count at 488, a change-in-progress word at 496,
    // the record length at 500 and a seven-byte mark at 472. Entries start 4 bytes into a block
    // and take 16 bytes each: child pointer, record number, then the key.
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"missing", [](std::string) { return std::string("<missing>"); }},
        {"empty", [](std::string) { return std::string(); }},
        {"foreign layout (no mark)", [](std::string b) { poke(b, 472, 0); return b; }},
        {"other key expression", [&](std::string) { return other_expr; }},
        {"interrupted change", [](std::string b) { put32(b, 496, 1); return b; }},
        {"stale entry count", [](std::string b) { put32(b, 488, 299); return b; }},
        {"built for another record length", [](std::string b) { put32(b, 500, 7); return b; }},
        {"root out of range", [](std::string b) { put32(b, 0, 5000); return b; }},
        {"file cut short", [](std::string b) { return b.substr(0, b.size() - 512); }},
        {"garbage", [](std::string b) {
             std::mt19937 r(1);
             for (auto& c : b) c = static_cast<char>(r());
             return b;
         }},
        {"a leaf emptied", [](std::string b) { put32(b, 512, 0); return b; }},
        {"a child pointer out of range", [](std::string b) {
             // The root block number is read from its low two bytes, little-endian. The first
             // entry of that block then gets a child pointer of 9999.
             uint32_t root = static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8);
             put32(b, root * 512 + 4, 9999);
             return b;
         }},
        {"a key out of order", [](std::string b) {
             b.replace(512 + 4 + 8, 5, "~~~~~");   // the first leaf's first key above all others
             return b;
         }},
        {"a record number beyond the table", [](std::string b) { put32(b, 512 + 4 + 4, 301); return b; }},
        {"a record number twice", [](std::string b) {
             // Copies the second entry's record number, 16 bytes further on, over the first, so
             // one row appears twice and another not at all.
             b.replace(512 + 4 + 4, 4, b.substr(512 + 4 + 16 + 4, 4));
             return b;
         }},
    };
    for (const auto& c : cases) {
        std::string damaged = c.damage(good);
        // "<missing>" is a sentinel: the file is deleted instead of written.
        if (damaged == "<missing>") std::remove(ndx.c_str());
        else write_file(ndx, damaged);
        Workspace ws;
        ASSERT_TRUE(ws.cur().use(dbf));
        // Given an expression, every damaged file must still open. Afterwards it must hold exactly
        // the model's entries, answer a seek and carry the mark at 472 again.
        ASSERT_TRUE(ws.cur().index_add(ndx, "str(EMPRESA)+APARTADO")) << c.what << ": " << ws.message();
        EXPECT_EQ(index_entries(ws.cur()), want) << c.what;
        EXPECT_TRUE(ws.cur().seek(" 36B ")) << c.what;
        std::string now = read_file(ndx);
        EXPECT_EQ(now.substr(472, 7), "TLVNDX1") << c.what;
    }
}

TEST_F(UntrustedIndex, WithoutAnExpressionAnUnreadableHeaderIsAnError) {
    struct Case {
        const char* what;
        std::string bytes;
        Err want;
    } cases[] = {
        {"empty", "", Err::BadIndex},
        {"garbage", std::string(2048, '\x5A'), Err::BadIndex},
        {"expression of fields the table lacks", [this] {
             // Overwrites the stored expression text at offset 24 with a NUL-terminated field name
             // the table lacks.
             std::string b = good;
             std::memcpy(&b[24], "NOPE\0", 5);
             return b;
         }(), Err::BadIndex},
    };
    for (const auto& c : cases) {
        write_file(ndx, c.bytes);
        Workspace ws;
        ASSERT_TRUE(ws.cur().use(dbf));
        // With no expression given, each unreadable file is refused with BadIndex and the area is
        // left without an index.
        EXPECT_FALSE(ws.cur().index_add(ndx)) << c.what;
        EXPECT_EQ(ws.error(), c.want) << c.what;
        EXPECT_FALSE(ws.cur().has_index());
    }
    std::remove(ndx.c_str());
    Workspace ws;
    ASSERT_TRUE(ws.cur().use(dbf));
    // A missing file gives a different error, Missing.
    EXPECT_FALSE(ws.cur().index_add(ndx));
    EXPECT_EQ(ws.error(), Err::Missing);
    // A foreign index whose expression can be read is rebuilt from it.
    std::string foreign = good;
    // Only the mark is cleared and the expression at 24 is still readable, so the index is rebuilt
    // from it.
    foreign[472] = 0;
    write_file(ndx, foreign);
    ASSERT_TRUE(ws.cur().index_add(ndx)) << ws.message();
    EXPECT_EQ(index_entries(ws.cur()), want);
}

TEST_F(UntrustedIndex, DamageMetDuringUseIsRepairedAndTheOperationRetried) {
    Workspace ws;
    Area& a = ws.cur();
    ASSERT_TRUE(a.use(dbf));
    ASSERT_TRUE(a.index_add(ndx, kCaracKey));
    ASSERT_TRUE(a.seek(" 36B "));
    // Another writer breaks every leaf and moves the change counter, so caches are dropped.
    std::string b = read_file(ndx);
    // Reads the block count from header bytes 4 and 5. Each block whose first child pointer starts
    // with two zero bytes is treated as a leaf, and its first record number is set to 77777.
    uint32_t total = static_cast<unsigned char>(b[4]) | (static_cast<unsigned char>(b[5]) << 8);
    for (uint32_t blk = 1; blk < total; ++blk)
        if (b[blk * 512 + 4] == 0 && b[blk * 512 + 5] == 0) put32(b, blk * 512 + 8, 77777);
    // Byte 480 is part of the change counter; moving it makes a's cached blocks stale, so they
    // must be read again.
    poke(b, 480, static_cast<char>(b[480] + 1));
    write_file(ndx, b);
    EXPECT_TRUE(a.seek(" 36B "));     // this path meets no broken entry
    EXPECT_EQ(walk(a).size(), 300u);  // this walk does, repairs, and starts again
    EXPECT_EQ(index_entries(a), want);
}

// Another workspace rebuilds the index in place twice, first in another order and then back. a
// must notice through the change counter and still land on the same row.
TEST_F(UntrustedIndex, RebuildInPlaceKeepsOtherInstancesRight) {
    Workspace ws;
    Area& a = ws.cur();
    ASSERT_TRUE(a.use(dbf));
    ASSERT_TRUE(a.index_add(ndx, kCaracKey));
    ASSERT_TRUE(a.seek(" 36B "));
    long before = a.recno();
    uint64_t counter = a.index()->change_counter();
    {
        Workspace other;
        ASSERT_TRUE(other.cur().use(dbf));
        ASSERT_TRUE(other.cur().index_create(ndx, "APARTADO+str(EMPRESA,3)"));   // same file, other order
        ASSERT_TRUE(other.cur().index_create(ndx, kCaracKey));
    }
    ASSERT_TRUE(a.seek(" 36B "));
    EXPECT_EQ(a.recno(), before);
    EXPECT_NE(a.index()->change_counter(), counter);
    EXPECT_EQ(index_entries(a), want);
}

}  // namespace
}  // namespace tlv::table::testing
