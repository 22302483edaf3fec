// Work areas: positioning by key and by number, the record buffer, deleted rows, searches,
// bulk copies, and the rules the program's record groups rely on.
#include <fstream>

#include "fixture.h"

#include <unistd.h>

namespace tlv::table::testing {
namespace {

// A CARAC-like table in area 3 with its index.
class CaracTable : public ::testing::Test {
protected:
    TempDir dir;
    Workspace ws;
    std::string dbf = dir.path("TLVCARAC.DBF");
    std::string ndx = dir.path("TLVCARAC.NDX");
    void SetUp() override { make_table(ws, 3, dbf, carac_fields(), "CARAC", ndx, kCaracKey); }
    Area& a() { return ws.cur(); }
    long add(int emp, const std::string& ap, const std::string& text = "") { return add_row(ws, emp, ap, text); }
    std::string texto() { return a().text("TEXTO").substr(0, 10); }
};

TEST_F(CaracTable, DeclarantsFiveAndFiftyNeverFindEachOther) {
    long r50 = add(50, "B ", "fifty");
    long r5 = add(5, "B ", "five");
    add(500, "B ", "five hundred");
    EXPECT_TRUE(a().seek("  5B "));
    EXPECT_EQ(a().recno(), r5);
    EXPECT_TRUE(a().seek(" 50B "));
    EXPECT_EQ(a().recno(), r50);
    // Every row reached from "  5" while the key begins with it belongs to declarant 5.
    ASSERT_TRUE(a().seek("  5"));
    int n = 0;
    while (!a().eof() && a().key().rfind("  5", 0) == 0) {
        EXPECT_EQ(a().num("EMPRESA"), 5);
        ++n;
        a().skip(1);
    }
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(a().seek("  6"));
}

TEST_F(CaracTable, ShortValueFindsTheGroupAndTiesComeInAppendOrder) {
    std::vector<long> bal;
    add(8, "A1");
    bal.push_back(add(7, "B ", "b1"));
    add(7, "PE");
    bal.push_back(add(7, "B ", "b2"));
    long a1 = add(7, "A1");
    bal.push_back(add(7, "B ", "b3"));
    add(6, "B ");
    bal.push_back(add(7, "B ", "b4"));

    ASSERT_TRUE(a().seek("  7"));   // the first row of declarant 7 in key order, whatever its type
    EXPECT_EQ(a().recno(), a1);
    ASSERT_TRUE(a().seek("  7B "));
    std::vector<long> got;
    while (!a().eof() && a().key() == "  7B ") {
        got.push_back(a().recno());
        a().skip(1);
    }
    EXPECT_EQ(got, bal);
}

TEST_F(CaracTable, SecondRowOfAGroupLandsBeforeTheNextDeclarant) {
    long b1 = add(7, "B ");
    long other = add(8, "A1");
    long b2 = add(7, "B ");
    EXPECT_EQ(walk(a()), (std::vector<long>{b1, b2, other}));
}

TEST_F(CaracTable, TiesStayInRecordOrderAfterKeyChanges) {
    long r1 = add(7, "B ");
    long r2 = add(9, "XX");
    long r3 = add(7, "B ");
    long r4 = add(9, "YY");
    // A row that takes the group's key joins it at its record number's place...
    ASSERT_TRUE(a().go_to(r2));
    ASSERT_TRUE(ws.RECLOCK(0));
    a().put_num("EMPRESA", 7);
    a().put_text("APARTADO", "B ");
    EXPECT_TRUE(a().unlock());
    ASSERT_TRUE(a().seek("  7B "));
    std::vector<long> got;
    while (!a().eof() && a().key() == "  7B ") {
        got.push_back(a().recno());
        a().skip(1);
    }
    EXPECT_EQ(got, (std::vector<long>{r1, r2, r3}));
    // ...and a row that leaves and comes back returns to it.
    ASSERT_TRUE(a().go_to(r1));
    ASSERT_TRUE(ws.RECLOCK(0));
    a().put_text("APARTADO", "ZZ");
    a().skip(0);
    a().put_text("APARTADO", "B ");
    EXPECT_TRUE(a().unlock());
    EXPECT_EQ(walk(a()), (std::vector<long>{r1, r2, r3, r4}));
}

TEST_F(CaracTable, KeyChangeMovesTheRowAndTheNextSkipStartsThere) {
    long ra = add(1, "AA");
    long rb = add(2, "AA");
    long rc = add(3, "AA");
    long rd = add(4, "AA");
    ASSERT_TRUE(a().go_to(rb));
    ASSERT_TRUE(ws.RECLOCK(0));
    ASSERT_TRUE(a().put_num("EMPRESA", 4));   // now (4,"AA") like rd, before it by number
    ASSERT_TRUE(a().skip(1));
    EXPECT_EQ(a().recno(), rd);
    ASSERT_TRUE(a().go_to(rb));
    ASSERT_TRUE(a().skip(-1));
    EXPECT_EQ(a().recno(), rc);
    EXPECT_EQ(walk(a()), (std::vector<long>{ra, rc, rb, rd}));
    EXPECT_EQ(index_entries(a()), model_entries(dbf, kCaracKey));
}

TEST_F(CaracTable, FailedSeekIsEndOfTableWithBlankFieldsAndNoWrites) {
    add(7, "B ", "seven");
    EXPECT_FALSE(a().seek("  8"));
    EXPECT_FALSE(a().found());
    EXPECT_TRUE(a().eof());
    EXPECT_EQ(a().recno(), 2);
    EXPECT_EQ(a().text("TEXTO"), std::string(79, ' '));
    EXPECT_EQ(a().text("APARTADO"), "  ");
    EXPECT_EQ(a().num("EMPRESA"), 0);
    EXPECT_FALSE(a().deleted());
    EXPECT_TRUE(a().lock_record());                  // nothing to lock at the end
    EXPECT_FALSE(a().put_text("TEXTO", "x"));
    EXPECT_EQ(ws.error(), Err::AtEof);
    EXPECT_FALSE(a().put_num(1, 3));
    EXPECT_EQ(ws.error(), Err::AtEof);
    EXPECT_FALSE(a().delete_row());
    // Seeking never lands on the nearest following key, nor on a longer value.
    EXPECT_FALSE(a().seek("  6"));
    EXPECT_TRUE(a().eof());
    EXPECT_FALSE(a().seek("  7B  "));
    EXPECT_TRUE(a().seek(""));
    EXPECT_FALSE(a().seek(7.0));
    EXPECT_EQ(ws.error(), Err::BadKey);
}

TEST_F(CaracTable, SkipStopsAtBothEnds) {
    long r1 = add(1, "AA");
    long r2 = add(2, "AA");
    long r3 = add(3, "AA");
    ASSERT_TRUE(a().go_top());
    EXPECT_FALSE(a().bof());
    a().skip(-1);
    EXPECT_TRUE(a().bof());
    EXPECT_EQ(a().recno(), r1);
    a().skip(1);
    EXPECT_FALSE(a().bof());
    EXPECT_EQ(a().recno(), r2);
    a().skip(5);
    EXPECT_TRUE(a().eof());
    a().skip(1);
    EXPECT_TRUE(a().eof());
    a().skip(-1);
    EXPECT_EQ(a().recno(), r3);
    a().skip(-10);
    EXPECT_EQ(a().recno(), r1);
    EXPECT_TRUE(a().bof());
    a().go_bottom();
    EXPECT_EQ(a().recno(), r3);
    a().skip(-2);
    EXPECT_EQ(a().recno(), r1);
    EXPECT_FALSE(a().bof());
    // go_to ignores the order; the next skip follows it.
    ASSERT_TRUE(a().go_to(r2));
    a().skip(1);
    EXPECT_EQ(a().recno(), r3);
    ASSERT_TRUE(a().go_to(99));
    EXPECT_TRUE(a().eof());
}

TEST_F(CaracTable, EmptyTableIsBothEnds) {
    a().go_top();
    EXPECT_TRUE(a().eof());
    EXPECT_TRUE(a().bof());
    a().go_bottom();
    EXPECT_TRUE(a().eof());
    a().skip(-1);
    EXPECT_TRUE(a().eof());
    EXPECT_FALSE(a().seek(""));
}

TEST_F(CaracTable, DeletedRowsHiddenOrVisible) {
    long r1 = add(7, "B ");
    long r2 = add(7, "I3");
    long r3 = add(8, "B ");
    ASSERT_TRUE(a().go_to(r2));
    ASSERT_TRUE(ws.RECLOCK(0));
    ASSERT_TRUE(a().delete_row());
    EXPECT_TRUE(a().unlock());
    ASSERT_TRUE(a().deleted());

    struct Case {
        bool hidden;
        bool found;
        std::vector<long> order;
    } cases[] = {{true, false, {r1, r3}}, {false, true, {r1, r2, r3}}};
    for (const auto& c : cases) {
        ws.set_deleted_hidden(c.hidden);
        EXPECT_EQ(a().seek("  7I3"), c.found) << c.hidden;
        EXPECT_EQ(a().eof(), !c.found);
        if (c.found) {
            EXPECT_TRUE(a().deleted());
        }
        EXPECT_EQ(walk(a()), c.order) << c.hidden;
        a().go_bottom();
        a().skip(-1);
        EXPECT_EQ(a().recno(), c.order[c.order.size() - 2]);
        EXPECT_EQ(a().locate([&] { return a().text("APARTADO") == "I3"; }), c.found);
        EXPECT_EQ(a().eval([] {}), static_cast<long>(c.order.size()));
    }
    // Recalled while visible, it is back for everybody.
    ws.set_deleted_hidden(false);
    ASSERT_TRUE(a().seek("  7I3"));
    ASSERT_TRUE(ws.RECLOCK(0));
    ASSERT_TRUE(a().recall());
    EXPECT_TRUE(a().unlock());
    ws.set_deleted_hidden(true);
    EXPECT_TRUE(a().seek("  7I3"));
    // go_to lands on a deleted row even while they are hidden.
    ASSERT_TRUE(a().go_to(r1));
    ASSERT_TRUE(ws.RECLOCK(0));
    EXPECT_TRUE(a().delete_row());
    EXPECT_TRUE(a().unlock());
    ASSERT_TRUE(a().go_to(r1));
    EXPECT_TRUE(a().deleted());
    EXPECT_FALSE(a().eof());
}

TEST_F(CaracTable, LocateContinueAndEval) {
    for (int i = 1; i <= 6; ++i) add(i, i % 2 ? "B " : "PE");
    auto is_pe = [&] { return a().text("APARTADO") == "PE"; };
    ASSERT_TRUE(a().locate(is_pe));
    EXPECT_EQ(a().num("EMPRESA"), 2);
    ASSERT_TRUE(a().continue_locate());
    EXPECT_EQ(a().num("EMPRESA"), 4);
    ASSERT_TRUE(a().continue_locate());
    EXPECT_EQ(a().num("EMPRESA"), 6);
    EXPECT_FALSE(a().continue_locate());
    EXPECT_TRUE(a().eof());
    EXPECT_FALSE(a().found());
    // With a while condition: from the current row, stopping where it fails.
    ASSERT_TRUE(a().seek("  3"));
    auto below5 = [&] { return a().num("EMPRESA") < 5; };
    EXPECT_TRUE(a().locate(is_pe, below5));
    EXPECT_EQ(a().num("EMPRESA"), 4);
    EXPECT_FALSE(a().continue_locate());
    EXPECT_EQ(a().num("EMPRESA"), 5);   // stopped on the row that failed the while condition
    EXPECT_FALSE(a().found());
    // eval: for condition over all rows; while condition from the current row.
    double sum = 0;
    EXPECT_EQ(a().eval([&] { sum += a().num("EMPRESA"); }, is_pe), 3);
    EXPECT_EQ(sum, 12);
    EXPECT_TRUE(a().eof());
    ASSERT_TRUE(a().seek("  2"));
    sum = 0;
    EXPECT_EQ(a().eval([&] { sum += a().num("EMPRESA"); }, {}, below5), 3);
    EXPECT_EQ(sum, 9);
    EXPECT_EQ(a().num("EMPRESA"), 5);
    // An action that writes: every row of declarants 2..4 deleted, the rest untouched.
    ws.set_deleted_hidden(true);
    ASSERT_TRUE(a().seek("  2"));
    EXPECT_EQ(a().eval(
                  [&] {
                      ASSERT_TRUE(ws.RECLOCK(0));
                      EXPECT_TRUE(a().delete_row());
                  },
                  {}, below5),
              3);
    EXPECT_TRUE(a().unlock());
    std::vector<double> left;
    a().eval([&] { left.push_back(a().num("EMPRESA")); });
    EXPECT_EQ(left, (std::vector<double>{1, 5, 6}));
}

TEST_F(CaracTable, WritesNeedTheRowLockOnASharedTable) {
    long r = add(7, "B ");
    ASSERT_TRUE(a().go_to(r));
    EXPECT_FALSE(a().put_text("TEXTO", "x"));
    EXPECT_EQ(ws.error(), Err::NotLocked);
    EXPECT_FALSE(a().delete_row());
    ASSERT_TRUE(a().lock_record());
    EXPECT_TRUE(a().put_text("TEXTO", "x"));
    EXPECT_TRUE(a().unlock());
    EXPECT_FALSE(a().put_text("TEXTO", "y"));
    ASSERT_TRUE(a().lock_file());
    EXPECT_TRUE(a().put_text("TEXTO", "y"));
    EXPECT_TRUE(a().unlock());
    a().skip(0);
    EXPECT_EQ(a().text("TEXTO")[0], 'y');
}

TEST_F(CaracTable, NumberThatDoesNotFitIsRefusedAndTheRowKept) {
    long r = add(7, "B ", "keep");
    ASSERT_TRUE(a().go_to(r));
    ASSERT_TRUE(ws.RECLOCK(0));
    EXPECT_FALSE(a().put_num("EMPRESA", 1000));
    EXPECT_EQ(ws.error(), Err::Overflow);
    EXPECT_FALSE(a().put_num("TEXTO", 1));
    EXPECT_EQ(ws.error(), Err::Type);
    EXPECT_FALSE(a().put_num("NOPE", 1));
    EXPECT_EQ(ws.error(), Err::NoField);
    EXPECT_FALSE(a().put_num(4, 1));
    EXPECT_EQ(ws.error(), Err::NoField);
    EXPECT_TRUE(a().unlock());
    EXPECT_TRUE(a().go_to(r));
    EXPECT_EQ(a().num(1), 7);
    EXPECT_EQ(texto(), "keep      ");
    EXPECT_TRUE(a().seek("  7B "));
}

TEST_F(CaracTable, FieldsByPositionAndByName) {
    long r = add(12, "I3", "abc");
    ASSERT_TRUE(a().go_to(r));
    EXPECT_EQ(a().field_count(), 3);
    EXPECT_EQ(a().field(2)->name, "APARTADO");
    EXPECT_EQ(a().field_pos("texto"), 3);
    EXPECT_EQ(a().field_pos("NOPE"), 0);
    EXPECT_EQ(a().num(1), 12);
    EXPECT_EQ(a().text(2), "I3");
    EXPECT_EQ(a().text("Apartado"), "I3");
    EXPECT_EQ(a().text(1), " 12");
    EXPECT_EQ(a().key(), " 12I3");
    EXPECT_EQ(a().text(0), "");
    EXPECT_EQ(ws.error(), Err::NoField);
}

TEST_F(CaracTable, AppendLeavesTheNewRowLockedAndReleasesOthers) {
    long r1 = add(1, "AA");
    ASSERT_TRUE(a().go_to(r1));
    ASSERT_TRUE(a().lock_record());
    ASSERT_TRUE(a().append_blank());
    long r2 = a().recno();
    EXPECT_EQ(r2, 2);
    EXPECT_TRUE(a().row_locked(r2));
    EXPECT_FALSE(a().row_locked(r1));
    EXPECT_EQ(a().text("TEXTO"), std::string(79, ' '));
    EXPECT_EQ(a().key(), "  0  ");
    // Another open of the table (another instance) can lock r1. It meets r2 only once the row is
    // written with its fill, as one step, and cannot lock it while it is held here.
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.go_to(r1));
    EXPECT_TRUE(other.lock_record());
    ASSERT_TRUE(other.go_to(r2));
    EXPECT_TRUE(other.eof());
    ASSERT_TRUE(a().put_text("TEXTO", "filled"));
    ASSERT_TRUE(a().skip(0));
    EXPECT_TRUE(a().row_locked(r2));
    ASSERT_TRUE(other.go_to(r2));
    EXPECT_EQ(other.text("TEXTO").substr(0, 6), "filled");
    EXPECT_FALSE(other.lock_record());
    EXPECT_EQ(ws.error(), Err::InUse);
}

TEST_F(CaracTable, AliasesAndAreas) {
    add(7, "B ", "carac row");
    Err e;
    std::string m;
    ASSERT_TRUE(Dbf::create(dir.path("TLVEMPRE.DBF"), {{"NUMERO", 'N', 3, 0}, {"MUNIC", 'C', 25, 0}}, e, m));
    ASSERT_TRUE(ws.select(2));
    ASSERT_TRUE(ws.cur().use(dir.path("TLVEMPRE.DBF"), "EMPRE"));
    ASSERT_TRUE(ws.cur().index_create(dir.path("TLVEMPRE.NDX"), "NUMERO"));
    ASSERT_TRUE(ws.ADDREC(0));
    ws.cur().put_num("NUMERO", 7);
    ws.cur().put_text("MUNIC", "Le\xA2n");
    EXPECT_TRUE(ws.cur().unlock());
    ASSERT_TRUE(ws.select("carac"));
    EXPECT_EQ(ws.selected(), 3);
    ASSERT_NE(ws.find("EMPRE"), nullptr);
    EXPECT_EQ(ws.find("EMPRE")->text("MUNIC").substr(0, 4), "Le\xA2n");
    EXPECT_TRUE(ws.find("empre")->seek(7.0));
    EXPECT_FALSE(ws.find("EMPRE")->seek(70.0));
    EXPECT_TRUE(ws.find("EMPRE")->eof());
    EXPECT_EQ(ws.find("EMPRE")->num("NUMERO"), 0);
    EXPECT_EQ(ws.find("NOPE"), nullptr);
    EXPECT_FALSE(ws.select("NOPE"));
    EXPECT_FALSE(ws.select(0));
    EXPECT_FALSE(ws.select(Workspace::kAreas + 1));
    // An alias can be used by one area only.
    ASSERT_TRUE(ws.select(5));
    EXPECT_FALSE(ws.cur().use(dir.path("TLVEMPRE.DBF"), "EMPRE"));
    EXPECT_EQ(ws.error(), Err::InUse);
    // An area without a table reads blank and refuses everything else.
    EXPECT_FALSE(ws.cur().is_open());
    EXPECT_EQ(ws.cur().text("X"), "");
    EXPECT_FALSE(ws.cur().go_top());
    EXPECT_EQ(ws.error(), Err::NotOpen);
    EXPECT_FALSE(ws.RECLOCK(0));   // returns at once
    EXPECT_TRUE(ws.close_all());
    EXPECT_EQ(ws.find("CARAC"), nullptr);
}

TEST_F(CaracTable, ZapNeedsExclusiveUse) {
    add(1, "AA");
    add(2, "AA");
    EXPECT_FALSE(a().zap());
    EXPECT_EQ(ws.error(), Err::NotExclusive);
    EXPECT_TRUE(a().close());
    ASSERT_TRUE(a().use(dbf, "CARAC", OpenMode::Exclusive));
    ASSERT_TRUE(a().index_add(ndx, kCaracKey));
    ASSERT_TRUE(a().zap());
    EXPECT_TRUE(a().eof());
    EXPECT_EQ(a().reccount(), 0);
    EXPECT_EQ(read_file(dbf).size(), 32u + 3 * 32 + 1 + 1);
    // Writes need no lock in exclusive use.
    ASSERT_TRUE(a().append_blank());
    a().put_num("EMPRESA", 3);
    a().go_top();
    EXPECT_EQ(a().num("EMPRESA"), 3);
    EXPECT_EQ(index_entries(a()), model_entries(dbf, kCaracKey));
}

TEST_F(CaracTable, ExclusiveAndSharedOpensExcludeEachOther) {
    Area& other = *ws.area(4);
    EXPECT_FALSE(other.use(dbf, "X", OpenMode::Exclusive));
    EXPECT_EQ(ws.error(), Err::InUse);
    EXPECT_TRUE(a().close());
    ASSERT_TRUE(other.use(dbf, "X", OpenMode::Exclusive));
    EXPECT_FALSE(a().use(dbf, "CARAC"));
    EXPECT_EQ(ws.error(), Err::InUse);
    EXPECT_TRUE(other.close());
    EXPECT_TRUE(a().use(dbf, "CARAC"));
    EXPECT_TRUE(other.use(dbf, "X"));
}

TEST_F(CaracTable, RecordAndFileLocksBetweenInstances) {
    for (int i = 1; i <= 4; ++i) add(i, "AA");
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(a().go_to(3));
    ASSERT_TRUE(a().lock_record());
    ASSERT_TRUE(other.go_to(3));
    EXPECT_FALSE(other.lock_record());
    EXPECT_FALSE(other.lock_file());
    ASSERT_TRUE(a().go_to(4));
    ASSERT_TRUE(a().lock_record());   // releases row 3
    EXPECT_FALSE(a().row_locked(3));
    EXPECT_TRUE(other.lock_record());
    EXPECT_TRUE(a().unlock());
    EXPECT_TRUE(other.unlock());
    ASSERT_TRUE(other.lock_file());
    EXPECT_FALSE(a().lock_record());
    EXPECT_FALSE(a().lock_file());
    EXPECT_TRUE(other.append_blank());   // the file lock covers the new row too
    EXPECT_TRUE(other.put_num("EMPRESA", 9));
    EXPECT_TRUE(ws.unlock_all());
    EXPECT_TRUE(a().lock_file());
}

// Claims: held by one open file, apart from row and file locks, until released or closed.
TEST_F(CaracTable, ClaimsBetweenInstances) {
    add(1, "AA");
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(a().claim(7));
    EXPECT_TRUE(a().claim(7));   // again: still ours
    EXPECT_FALSE(other.claim(7));
    EXPECT_EQ(ws.error(), Err::InUse);
    EXPECT_TRUE(other.claim(8));
    EXPECT_FALSE(a().claim(8));
    EXPECT_FALSE(a().claim(0));
    EXPECT_FALSE(a().claim(lock_bytes::kClaimCount + 1));
    // Row and file locks and their release leave claims alone, and claims do not stop them.
    ASSERT_TRUE(a().go_to(1));
    ASSERT_TRUE(a().lock_record());
    ASSERT_TRUE(a().unlock());
    ASSERT_TRUE(ws.unlock_all());
    EXPECT_TRUE(a().claimed(7));
    EXPECT_FALSE(other.claim(7));
    ASSERT_TRUE(other.lock_file());
    ASSERT_TRUE(other.unlock());
    // Every claim at once: refused while anybody else holds one.
    EXPECT_FALSE(other.claim_all());
    a().release_claim(7);
    EXPECT_FALSE(a().claimed(7));
    EXPECT_FALSE(a().claim_all());   // 8 is still the other's
    other.release_claim(8);
    ASSERT_TRUE(a().claim_all());
    EXPECT_FALSE(other.claim(8));
    a().release_claims();
    // Closing lets a claim go.
    ASSERT_TRUE(other.claim(9));
    EXPECT_FALSE(a().claim(9));
    ASSERT_TRUE(other.close());
    EXPECT_TRUE(a().claim(9));
}

// Counts the locks taken, passing every call through.
class CountLocks : public os::Ops {
public:
    int lock(int fd, off_t start, off_t len, os::LockKind kind, bool wait) override {
        ++locks;
        return os::Ops::lock(fd, start, len, kind, wait);
    }
    int locks = 0;
};

// A row changed by another workstation before its index entry is (its row written, the index not
// yet): a positioning that found it on the index blocks in hand, without the lock, looks again
// under the lock, where the other workstation's change is whole.
TEST_F(CaracTable, ARowWhoseKeyIsNotItsEntrysIsLookedForAgainUnderTheLock) {
    long r = add(1, "AA", "one");
    add(2, "BB", "two");
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.index_add(ndx));
    ASSERT_TRUE(other.seek("  1AA"));   // the index blocks are now in hand
    CountLocks count;
    os::set_ops(&count);
    ASSERT_TRUE(other.seek("  1AA"));
    os::set_ops(nullptr);
    EXPECT_EQ(count.locks, 0) << "an unchanged index is read without the lock";
    // Declarant 1's row becomes declarant 9's in the table, not yet in the index.
    {
        const long hl = other.file()->header().header_length, rl = other.file()->record_length();
        std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(hl + (r - 1) * rl + 1);
        f.write("  9", 3);
    }
    CountLocks again;
    os::set_ops(&again);
    other.seek("  1AA");
    os::set_ops(nullptr);
    EXPECT_GT(again.locks, 0);
}

TEST_F(CaracTable, OtherInstancesSeeAppendsAndKeyChangesAtTheirNextPositioning) {
    add(1, "AA", "one");
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.index_add(ndx));
    EXPECT_TRUE(other.seek("  1AA"));
    EXPECT_FALSE(other.seek("  2"));
    long r = add(2, "BB", "two");
    ASSERT_TRUE(other.seek("  2BB"));
    EXPECT_EQ(other.recno(), r);
    EXPECT_EQ(other.text("TEXTO").substr(0, 3), "two");
    // A key change made here moves the row for the other instance too.
    ASSERT_TRUE(a().go_to(r));
    ASSERT_TRUE(ws.RECLOCK(0));
    a().put_num("EMPRESA", 0);
    a().put_text("TEXTO", "zero");
    EXPECT_TRUE(a().unlock());
    EXPECT_FALSE(other.seek("  2"));
    ASSERT_TRUE(other.go_top());
    EXPECT_EQ(other.recno(), r);
    EXPECT_EQ(other.text("TEXTO").substr(0, 4), "zero");
    // The other instance was positioned on a row whose key changed: its skip follows the order.
    ASSERT_TRUE(other.seek("  1AA"));
    ASSERT_TRUE(a().go_to(1));
    ASSERT_TRUE(ws.RECLOCK(0));
    a().put_num("EMPRESA", 5);
    EXPECT_TRUE(a().unlock());
    add(3, "AA");
    ASSERT_TRUE(other.skip(1));
    EXPECT_EQ(other.num("EMPRESA"), 3);
}

// A walk of the order one row at a time, while another instance now and then moves rows' keys
// (the walker's own row among them) and appends rows, over an index several levels deep: every
// step lands on the entry that follows (or precedes) the walker's row in the order as it stands.
// A different key expression written into the shared file by another instance is noticed too.
TEST_F(CaracTable, SkipsFollowTheOrderWhileAnotherInstanceChangesIt) {
    std::mt19937 rng(20261213);
    auto apartado = [&] { return std::string(1, static_cast<char>('A' + rng() % 3)) + "A"; };
    for (int i = 0; i < 700; ++i) add(static_cast<int>(rng() % 40), apartado());
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.index_add(ndx));
    ASSERT_TRUE(other.go_top());
    for (int step = 0; step < 500; ++step) {
        std::pair<std::string, uint32_t> here(other.key(), static_cast<uint32_t>(other.recno()));
        unsigned what = rng() % 8;
        if (what == 5 || what == 6) {   // a key change, sometimes of the walker's own row
            long r = what == 6 ? other.recno() : 1 + static_cast<long>(rng() % a().reccount());
            ASSERT_TRUE(a().go_to(r));
            ASSERT_TRUE(ws.RECLOCK(0));
            ASSERT_TRUE(a().put_num("EMPRESA", static_cast<double>(rng() % 40)));
            EXPECT_TRUE(a().unlock());
        } else if (what == 7) {
            add(static_cast<int>(rng() % 40), apartado());
        }
        int dir = rng() % 4 == 0 ? -1 : 1;
        ASSERT_TRUE(other.skip(dir)) << ws.message();
        Entries m = model_entries(dbf, kCaracKey);
        if (dir > 0) {
            auto it = std::upper_bound(m.begin(), m.end(), here);
            if (it == m.end()) {
                ASSERT_TRUE(other.eof()) << "step " << step;
                ASSERT_TRUE(other.go_top());
                continue;
            }
            ASSERT_EQ(other.recno(), static_cast<long>(it->second)) << "step " << step;
        } else {
            auto it = std::lower_bound(m.begin(), m.end(), here);
            bool first = it == m.begin();
            ASSERT_EQ(other.bof(), first) << "step " << step;
            ASSERT_EQ(other.recno(), static_cast<long>(first ? m.front().second : std::prev(it)->second))
                << "step " << step;
        }
    }
    // Another expression written into the file: the walker's next skip rebuilds the index for its
    // own expression and still follows its order.
    ASSERT_TRUE(other.go_top());
    ASSERT_TRUE(a().index_create(ndx, "APARTADO"));
    std::pair<std::string, uint32_t> here(other.key(), static_cast<uint32_t>(other.recno()));
    ASSERT_TRUE(other.skip(1)) << ws.message();
    EXPECT_EQ(other.index_expr(), kCaracKey);
    Entries m = model_entries(dbf, kCaracKey);
    auto it = std::upper_bound(m.begin(), m.end(), here);
    ASSERT_NE(it, m.end());
    EXPECT_EQ(other.recno(), static_cast<long>(it->second));
    EXPECT_EQ(index_entries(other), m);
}

// An index file cut to nothing in place by an outside program (a copy over it, say) while an
// instance walks it: the walker's next step finds the index unusable and rebuilds it, it never
// stops the program.
TEST_F(CaracTable, AnIndexCutToNothingUnderAWalkerIsRebuilt) {
    for (int i = 0; i < 50; ++i) add(i % 7, "AA");
    Area& other = *ws.area(4);
    ASSERT_TRUE(other.use(dbf, "OTHER"));
    ASSERT_TRUE(other.index_add(ndx));
    ASSERT_TRUE(other.go_top());
    ASSERT_TRUE(other.skip(1));   // the walker has looked at the header once
    ASSERT_EQ(::truncate(ndx.c_str(), 0), 0);
    EXPECT_TRUE(other.skip(1)) << ws.message();
    EXPECT_EQ(walk(other).size(), 50u);
    EXPECT_EQ(index_entries(other), model_entries(dbf, kCaracKey));
}

TEST_F(CaracTable, AppendFromCopiesLiveRowsWhileDeletedAreHidden) {
    std::string src = dir.path("SRC.DBF");
    {
        Workspace w;
        make_table(w, 1, src, {{"EMPRESA", 'N', 5, 1}, {"APARTADO", 'C', 4, 0}, {"EXTRA", 'C', 3, 0}}, "SRC");
        for (int i = 1; i <= 6; ++i) {
            ASSERT_TRUE(w.ADDREC(0));
            w.cur().put_num("EMPRESA", i);
            w.cur().put_text("APARTADO", i == 6 ? "B Q" : "B ");
            if (i % 3 == 0) {
                EXPECT_TRUE(w.cur().delete_row());
            }
            EXPECT_TRUE(w.cur().unlock());
        }
    }
    struct Case {
        bool hidden;
        std::vector<double> empresas;
        int deleted;
    } cases[] = {{true, {1, 2, 4, 5}, 0}, {false, {1, 2, 3, 4, 5, 6}, 2}};
    for (const auto& c : cases) {
        EXPECT_TRUE(a().close());
        ASSERT_TRUE(a().use(dbf, "CARAC", OpenMode::Exclusive));
        ASSERT_TRUE(a().index_add(ndx, kCaracKey));
        ASSERT_TRUE(a().zap());
        ws.set_deleted_hidden(c.hidden);
        ASSERT_TRUE(a().append_from(src)) << ws.message();
        std::vector<double> got;
        int deleted = 0;
        ws.set_deleted_hidden(false);
        a().eval([&] {
            got.push_back(a().num("EMPRESA"));
            deleted += a().deleted();
            EXPECT_EQ(a().text("APARTADO"), "B ");   // "B Q" from the wider source field is cut
            EXPECT_EQ(a().text("TEXTO"), std::string(79, ' '));
        });
        EXPECT_EQ(got, c.empresas);
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(index_entries(a()), model_entries(dbf, kCaracKey));
    }
    // A condition on the source row.
    ws.set_deleted_hidden(true);
    ASSERT_TRUE(a().zap());
    ASSERT_TRUE(a().append_from(src, [](const RowView& r) { return r.num("EMPRESA") > 3; }));
    EXPECT_EQ(a().reccount(), 2);
}

TEST_F(CaracTable, AppendFromRefusesNumbersThatDoNotFitButKeepsTheRows) {
    std::string src = dir.path("SRC.DBF");
    {
        Workspace w;
        make_table(w, 1, src, {{"EMPRESA", 'N', 6, 0}, {"TEXTO", 'C', 5, 0}}, "SRC");
        for (int v : {12, 123456}) {
            ASSERT_TRUE(w.ADDREC(0));
            w.cur().put_num("EMPRESA", v);
            w.cur().put_text("TEXTO", "t" + std::to_string(v));
            EXPECT_TRUE(w.cur().unlock());
        }
    }
    EXPECT_FALSE(a().append_from(src));
    EXPECT_EQ(ws.error(), Err::Overflow);
    ASSERT_TRUE(a().go_to(2));
    EXPECT_EQ(a().text("EMPRESA"), "   ");
    EXPECT_EQ(a().text("TEXTO").substr(0, 6), "t1234 ");
    ASSERT_TRUE(a().go_to(1));
    EXPECT_EQ(a().num("EMPRESA"), 12);
}

TEST_F(CaracTable, CopyToWritesTheVisibleRowsInOrder) {
    add(9, "ZZ", "nine");
    long del = add(3, "AA", "three");
    add(1, "BB", "one");
    ASSERT_TRUE(a().go_to(del));
    ASSERT_TRUE(ws.RECLOCK(0));
    EXPECT_TRUE(a().delete_row());
    EXPECT_TRUE(a().unlock());
    std::string out = dir.path("OUT.DBF");
    ASSERT_TRUE(a().copy_to(out, {"TEXTO", "empresa"}));
    EXPECT_TRUE(a().eof());
    Workspace w;
    ASSERT_TRUE(w.cur().use(out));
    EXPECT_EQ(w.cur().field_count(), 2);
    EXPECT_EQ(w.cur().field(1)->name, "TEXTO");
    EXPECT_EQ(w.cur().field(2)->type, 'N');
    std::vector<std::string> got;
    w.cur().eval([&] { got.push_back(w.cur().text("TEXTO").substr(0, 4) + w.cur().text(2)); });
    EXPECT_EQ(got, (std::vector<std::string>{"one   1", "nine  9"}));
    EXPECT_FALSE(a().copy_to(out, {"NOPE"}));
    EXPECT_EQ(ws.error(), Err::NoField);
}

TEST_F(CaracTable, NaturalOrderWithoutAnIndex) {
    long r1 = add(9, "ZZ");
    long r2 = add(1, "AA");
    long r3 = add(5, "MM");
    EXPECT_TRUE(a().index_clear());
    EXPECT_EQ(walk(a()), (std::vector<long>{r1, r2, r3}));
    EXPECT_FALSE(a().seek("  1"));
    EXPECT_EQ(ws.error(), Err::NoIndex);
    EXPECT_TRUE(a().eof());
    a().go_bottom();
    EXPECT_EQ(a().recno(), r3);
    a().skip(-5);
    EXPECT_EQ(a().recno(), r1);
    EXPECT_TRUE(a().bof());
    // Rows appended without the index open make it stale: it is rebuilt at its next use.
    add(0, "AA");
    ASSERT_TRUE(a().index_add(ndx));
    EXPECT_TRUE(a().seek("  0AA"));
    EXPECT_EQ(a().recno(), 4);
}

TEST_F(CaracTable, RecordOrderSeesRowsAddedElsewhere) {
    add(1, "AA");
    add(2, "AA");
    Area& reader = *ws.area(4);
    ASSERT_TRUE(reader.use(dbf, "READER"));   // no index: record-number order
    ASSERT_TRUE(reader.go_to(2));
    long r3 = add(3, "AA", "third");
    ASSERT_TRUE(reader.skip(1));
    EXPECT_EQ(reader.recno(), r3);
    EXPECT_EQ(reader.text("TEXTO").substr(0, 5), "third");
    reader.skip(1);
    EXPECT_TRUE(reader.eof());
    long r4 = add(4, "AA");
    reader.skip(-1);
    EXPECT_EQ(reader.recno(), r4);
    long r5 = add(5, "AA");
    ASSERT_TRUE(reader.go_to(r5));
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(reader.num("EMPRESA"), 5);
    add(6, "AA");
    reader.go_bottom();
    EXPECT_EQ(reader.num("EMPRESA"), 6);
    EXPECT_EQ(reader.reccount(), 6);
}

TEST(NumericKey, SeeksTheExactNumber) {
    TempDir dir;
    Workspace ws;
    make_table(ws, 2, dir.path("E.DBF"), {{"NUMERO", 'N', 3, 0}, {"NOMBRE", 'C', 10, 0}}, "EMPRE",
               dir.path("E.NDX"), "NUMERO");
    Area& a = ws.cur();
    for (int n : {70, 7, 700, 17, 7}) {
        ASSERT_TRUE(ws.ADDREC(0));
        a.put_num("NUMERO", n);
        a.put_text("NOMBRE", "n" + std::to_string(n));
        EXPECT_TRUE(a.unlock());
    }
    struct Case {
        double v;
        bool found;
        long recno;
    } cases[] = {{7, true, 2}, {70, true, 1}, {700, true, 3}, {17, true, 4}, {8, false, 6}, {0, false, 6}, {-7, false, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(a.seek(c.v), c.found) << c.v;
        EXPECT_EQ(a.recno(), c.recno) << c.v;
    }
    EXPECT_EQ(walk(a), (std::vector<long>{2, 5, 4, 1, 3}));
    EXPECT_FALSE(a.seek("7"));
    EXPECT_EQ(ws.error(), Err::BadKey);
    EXPECT_EQ(a.key(), "");
}

TEST(DateField, ReadsAndWritesJulianDays) {
    TempDir dir;
    Workspace ws;
    make_table(ws, 1, dir.path("D.DBF"), {{"PERINI", 'D', 8, 0}, {"PERFIN", 'D', 8, 0}}, "D");
    Area& a = ws.cur();
    ASSERT_TRUE(ws.ADDREC(0));
    EXPECT_EQ(a.date("PERINI"), 0);
    ASSERT_TRUE(a.put_date("PERINI", jd_from_ymd(2019, 1, 1)));
    ASSERT_TRUE(a.put_text("PERFIN", "20191231"));
    EXPECT_FALSE(a.put_text("PERFIN", "2019123"));
    EXPECT_EQ(ws.error(), Err::Type);
    EXPECT_FALSE(a.put_num("PERFIN", 3));
    EXPECT_TRUE(a.unlock());
    a.go_top();
    EXPECT_EQ(a.date("PERINI"), jd_from_ymd(2019, 1, 1));
    EXPECT_EQ(a.date(2), jd_from_ymd(2019, 12, 31));
    EXPECT_EQ(a.text("PERFIN"), "20191231");
    EXPECT_EQ(a.num("PERFIN"), 0);
    EXPECT_EQ(ws.error(), Err::Type);
}

}  // namespace
}  // namespace tlv::table::testing
