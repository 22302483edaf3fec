// The filing file of every declarant of a generated sample set (all regimes, special regimes,
// lists, missing records): each file is either made whole, every record of its
// design length and accepted by the check, or refused with a message naming what is missing or
// the page where the agency would reject it. Nothing in between.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "filing_support.h"
#include "model/layouts.h"
#include "runtime/console/cp850.h"
#include "tools/gen/gen.h"

using namespace tlv;

TEST(FilingSample, EveryDeclarantsFileIsMadeWholeOrRefusedWithAReason) {
    char tmpl[] = "/tmp/tlv-filing-sample-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    gen::Options opt;
    opt.declarants = 120;
    opt.seed = 7;
    gen::Result res;
    std::string err;
    ASSERT_TRUE(gen::generate(dir, opt, &res, err)) << err;
    table::Workspace w;
    for (const model::TableDef& t : model::kTables) {
        w.select(t.area);
        ASSERT_TRUE(w.cur().use(dir + "/" + t.file, t.alias) && w.cur().index_add(dir + "/" + t.index, t.key)) << t.file;
    }
    int made = 0;
    std::set<std::string> optional;
    for (int n : res.numbers) {
        SCOPED_TRACE(n);
        model::Declarant d;
        model::load_declarant(w, n, d);
        const model::DeclarantView v(w, n, d);
        const filing::Composed f = filing::compose(v, filing_test::options(n, n % 2 ? "E" : "P"));
        if (!f.ok()) {
            EXPECT_TRUE(f.bytes.empty());
            const std::string m = cp850_to_utf8(f.refusal);
            EXPECT_EQ(m.rfind("¡ ", 0), 0u) << m;
            EXPECT_NE(m.find(" ! FICHERO NO GENERADO"), std::string::npos) << m;
            EXPECT_LE(f.refusal.size(), 75u) << m;
            continue;
        }
        ++made;
        size_t total = design::frame().pages_start - 1 + 18;
        for (const filing_test::Record& r : filing_test::records(f.bytes)) {
            const design::Page* p = design::page_of(r.code);
            ASSERT_NE(p, nullptr) << r.code;
            EXPECT_EQ(static_cast<int>(r.bytes.size()), p->length) << r.code;
            EXPECT_FALSE(design::check_record(*p, r.bytes)) << r.code;
            total += r.bytes.size();
            optional.insert(r.code);
        }
        EXPECT_EQ(total, f.bytes.size());
    }
    // The set reaches many files and most optional pages.
    EXPECT_GT(made, 30);
    EXPECT_GT(optional.size(), 16u);
    std::filesystem::remove_all(dir);
}
