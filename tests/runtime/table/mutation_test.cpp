// Deterministic mutations of table headers and index files: whatever the bytes, the store gives
// a clear error or a usable table, never a crash or a walk that does not end.
#include "fixture.h"

#include "mutate.h"

namespace tlv::table::testing {
namespace {

class Mutations : public ::testing::Test {
protected:
    static constexpr int kRows = 60;   // 6 of them deleted
    TempDir dir;
    std::string dbf = dir.path("M.DBF"), ndx = dir.path("M.NDX");
    void SetUp() override {
        Workspace ws;
        make_table(ws, 1, dbf,
                   {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"PERINI", 'D', 8, 0}, {"SALDO", 'N', 14, 2}},
                   "M", ndx, kCaracKey);
        for (int i = 0; i < kRows; ++i) {
            ASSERT_TRUE(ws.ADDREC(0));
            ws.cur().put_num("EMPRESA", (i * 7) % 90);
            ws.cur().put_text("APARTADO", i % 3 ? "B " : "PE");
            ws.cur().put_date("PERINI", 2458485 + i);
            ws.cur().put_num("SALDO", i * 1.25 - 40);
            if (i % 11 == 0) {
                EXPECT_TRUE(ws.cur().delete_row());
            }
            EXPECT_TRUE(ws.cur().unlock());
        }
    }
    // Reads everything a program could read; returns the rows visited.
    static long read_all(Area& a) {
        long n = 0;
        for (a.go_top(); !a.eof() && n <= a.reccount() + 1; a.skip(1), ++n)
            for (int f = 1; f <= a.field_count(); ++f) {
                (void)a.text(f);
                if (a.field(f)->type == 'N') (void)a.num(f);
                if (a.field(f)->type == 'D') (void)a.date(f);
            }
        return n;
    }
};

TEST_F(Mutations, HeaderParserSurvivesMutatedHeaders) {
    const std::string good = read_file(dbf);
    const size_t hlen = 32 * 5 + 1;
    Mutator m(0xC0FFEE);
    for (int i = 0; i < 20000; ++i) {
        std::string b = m.mutate(good, hlen + 40);
        Header h;
        Err e;
        std::string why;
        bool ok = parse_header(reinterpret_cast<const unsigned char*>(b.data()), b.size(),
                               static_cast<long long>(b.size()), h, e, why);
        if (ok) {
            ASSERT_FALSE(h.fields.empty());
            for (const auto& f : h.fields) ASSERT_LE(f.offset + f.width, h.record_length);
            ASSERT_GE(static_cast<long long>(b.size()),
                      h.header_length + static_cast<long long>(h.count) * h.record_length);
        } else {
            ASSERT_FALSE(why.empty());
        }
    }
}

TEST_F(Mutations, OpeningMutatedTablesGivesAnErrorOrAUsableTable) {
    // The first 20 rows are enough: the mutations reach the header and the first rows.
    std::string good = read_file(dbf);
    const size_t hlen = 32 * 5 + 1, rlen = 1 + 3 + 2 + 8 + 14;
    good.resize(hlen + 20 * rlen);
    poke(good, 4, 20);
    poke(good, 5, 0);
    Mutator m(1234);
    int opened = 0;
    for (int i = 0; i < 1000; ++i) {
        write_file(dbf, m.mutate(good, 32 * 5 + 1 + 60));
        Workspace ws;
        Area& a = ws.cur();
        if (!a.use(dbf)) {
            ASSERT_NE(ws.error(), Err::None);
            ASSERT_FALSE(ws.message().empty());
            continue;
        }
        ++opened;
        ASSERT_LE(read_all(a), a.reccount());
    }
    EXPECT_GT(opened, 100);
}

TEST_F(Mutations, MutatedIndexesAreRebuiltOrRefused) {
    const std::string good = read_file(ndx);
    Mutator m(777);
    for (int i = 0; i < 500; ++i) {
        write_file(ndx, m.mutate(good, good.size()));
        Workspace ws;
        Area& a = ws.cur();
        ASSERT_TRUE(a.use(dbf));
        bool with_expr = i % 3 != 0;
        bool opened = with_expr ? a.index_add(ndx, kCaracKey) : a.index_add(ndx);
        if (!opened) {
            ASSERT_FALSE(with_expr) << "mutation " << i << ": " << ws.message();
            ASSERT_EQ(ws.error(), Err::BadIndex);
            continue;
        }
        // Every live row is met once (the deleted rows are hidden).
        ASSERT_EQ(read_all(a), kRows - 6) << "mutation " << i;
        a.seek(" 14PE");
        a.seek("zz");
    }
}

}  // namespace
}  // namespace tlv::table::testing
