// The filing file against the tax agency's published record design (read here from its JSON
// with an independent parser): the program's copy of the design is the design, every page table
// has the design's length, every field starts and ends on a design field boundary, and every kind
// of field fits the design's type for the bytes it can write.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "ui/context.h"
#include "ui/tables.h"
#include "model/view.h"
#include "program.h"
#include "return/design.h"
#include "return/filing.h"
#include "return/filing_pages.h"
#include "filing_support.h"

using namespace tlv;
using json = nlohmann::json;

namespace {

// Parsed once on first call and kept for the rest of the test run; a missing or malformed file
// makes json::parse throw, which fails the calling test.
const json& agency_design() {
    static const json j = [] {
        std::ifstream in(TLV_DESIGN_JSON);
        std::stringstream s;
        s << in.rdbuf();
        return json::parse(s.str());
    }();
    return j;
}

// Gives each enum value the spelling the design's JSON uses, so the two type columns compare as
// strings; "?" never equals a design type.
const char* type_name(design::Type t) {
    switch (t) {
        case design::Type::An: return "An";
        case design::Type::A: return "A";
        case design::Type::Num: return "Num";
        case design::Type::N: return "N";
    }
    return "?";
}

// A missing key and an explicit JSON null both become "<null>", so either matches a null pointer
// on the program's side.
std::string str_or_null(const json& f, const char* key) { return f.contains(key) && !f[key].is_null() ? f[key].get<std::string>() : "<null>"; }
std::string str_or_null(const char* s) { return s ? s : "<null>"; }

void expect_field(const design::Field& mine, const json& theirs, const std::string& where) {
    SCOPED_TRACE(where + " field " + std::to_string(theirs["n"].get<int>()));
    EXPECT_EQ(mine.n, theirs["n"].get<int>());
    EXPECT_EQ(mine.pos, theirs["pos"].get<int>());
    EXPECT_EQ(mine.len, theirs["len"].get<int>());
    EXPECT_EQ(type_name(mine.type), theirs["type"].get<std::string>());
    EXPECT_EQ(str_or_null(mine.box), str_or_null(theirs, "box"));
    EXPECT_EQ(str_or_null(mine.constant), str_or_null(theirs, "const"));
    // The design lists allowed values as an array of strings, which is joined with no separator,
    // e.g. ["1","2"] becomes "12", to compare with the program's single string; with no "values"
    // key both sides must be "<null>".
    std::string values = "<null>";
    if (theirs.contains("values")) {
        values.clear();
        for (const auto& v : theirs["values"]) values += v.get<std::string>();
    }
    EXPECT_EQ(str_or_null(mine.values), values);
    // Each mark bit must agree with its JSON flag, which counts as false when absent; the date
    // mark matches only a "fmt" of exactly "date8".
    EXPECT_EQ((mine.marks & design::kBlank) != 0, theirs.value("blank", false));
    EXPECT_EQ((mine.marks & design::kSheetIndicator) != 0, theirs.value("sheet_indicator", false));
    EXPECT_EQ((mine.marks & design::kEndTag) != 0, theirs.value("end_tag", false));
    EXPECT_EQ((mine.marks & design::kDate8) != 0, theirs.value("fmt", std::string()) == "date8");
}

}  // namespace

TEST(FilingDesign, TheProgramsCopyOfTheDesignIsThePublishedDesign) {
    const json& d = agency_design();
    // The frame.
    const design::Frame& fr = design::frame();
    EXPECT_EQ(fr.header, d["frame"]["header"].get<std::string>());
    EXPECT_EQ(fr.trailer, d["frame"]["trailer"].get<std::string>());
    EXPECT_EQ(fr.pages_start, d["frame"]["pages_start"].get<int>());
    // k counts only the frame fields that have both a position and a length; the others are
    // skipped, so the program's frame holds exactly the placed ones, in the same order.
    int k = 0;
    for (const auto& f : d["frame"]["fields"]) {
        if (f["pos"].is_null() || f["len"].is_null()) continue;
        // Stops before reading past the program's table when the design has more placed fields.
        ASSERT_LT(k, fr.count);
        expect_field(fr.fields[k++], f, "frame");
    }
    EXPECT_EQ(k, fr.count);
    // Every page the design gives fields for, in the design's order, field by field.
    std::vector<std::string> order;
    // Pages named in page_order but with no entry under "pages" are dropped, so the program's
    // table must match the remaining pages in the same order.
    for (const auto& p : d["page_order"])
        if (d["pages"].contains(p["page"].get<std::string>())) order.push_back(p["page"].get<std::string>());
    ASSERT_EQ(design::pages().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const design::Page& mine = design::pages()[i];
        const json& theirs = d["pages"][order[i]];
        SCOPED_TRACE("page " + order[i]);
        EXPECT_EQ(mine.page, order[i]);
        EXPECT_EQ(mine.code, theirs["code"].get<std::string>());
        EXPECT_EQ(mine.length, theirs["length"].get<int>());
        EXPECT_EQ(mine.start_tag, theirs["start_tag"].get<std::string>());
        EXPECT_EQ(mine.end_tag, theirs["end_tag"].get<std::string>());
        EXPECT_EQ(mine.complementary, theirs["complementary_sheets"].get<bool>());
        // Stops this page before either field list is indexed past its end.
        ASSERT_EQ(static_cast<size_t>(mine.count), theirs["fields"].size());
        for (int j = 0; j < mine.count; ++j) expect_field(mine.fields[j], theirs["fields"][static_cast<size_t>(j)], order[i]);
    }
}

namespace {

// Whether a descriptor kind can write what the design's field wants (one field of a fitting
// type for the kinds that write values; the exact bytes for the fixed kinds).
struct Span {
    // The descriptor whose bytes fill the span.
    const pages::Field* f;
    int pos, end;   // record positions, 1-based
};

// Written with an empty value, because the bytes of the Constant, Zeros and Blanks kinds do not
// depend on it.
std::string fixed_bytes(const pages::Field& f) { return F_IMPSO(f, pages::Value{}); }

void expect_fits(const design::Page& page, const Span& s) {
    // The caller only gets here when the span starts and ends on design boundaries, so the fields
    // wholly inside it tile it exactly.
    std::vector<const design::Field*> covered;
    for (const design::Field& d : page)
        if (d.pos >= s.pos && d.end() <= s.end) covered.push_back(&d);
    ASSERT_FALSE(covered.empty());
    using K = pages::Kind;
    using T = design::Type;
    const design::Field& d = *covered.front();
    // A value-writing kind must land on exactly one design field of a listed type that is neither
    // a constant nor marked blank; d is the first covered field.
    auto one_of = [&](std::initializer_list<T> types) {
        EXPECT_EQ(covered.size(), 1u) << "a value over several design fields";
        bool ok = false;
        for (T t : types) ok = ok || d.type == t;
        EXPECT_TRUE(ok) << "design type " << type_name(d.type);
        EXPECT_EQ(d.constant, nullptr);
        EXPECT_EQ(d.marks & design::kBlank, 0u);
    };
    switch (s.f->kind) {
        case K::Amount:
            one_of({T::N, T::Num});
            EXPECT_EQ(d.len, 17);
            break;
        case K::Number: one_of({T::N, T::Num, T::An}); break;   // digits are alphanumeric too
        case K::Text: one_of({T::An, T::A}); break;
        case K::ZeroPadded: one_of({T::An, T::Num}); break;
        case K::Indicator:
            EXPECT_EQ(covered.size(), 1u);
            EXPECT_EQ(d.len, 1);
            EXPECT_EQ(d.constant, nullptr);
            break;
        case K::Date:
            // A date may fill the design's year, month and day fields together.
            for (const design::Field* c : covered) EXPECT_EQ(c->type, T::Num) << "date over position " << c->pos;
            break;
        case K::Constant:
        case K::Zeros:
        case K::Blanks: {
            // Each covered design field is checked against its own slice of the fixed bytes, e.g.
            // a span at 10 and a design field at 12 of length 3 take bytes 2 to 4.
            const std::string bytes = fixed_bytes(*s.f);
            for (const design::Field* c : covered)
                EXPECT_EQ(design::check_field(*c, std::string_view(bytes).substr(static_cast<size_t>(c->pos - s.pos),
                                                                                  static_cast<size_t>(c->len))),
                          design::Fault::None)
                    << "\"" << bytes << "\" over design field " << c->n << " at " << c->pos;
            break;
        }
    }
}

}  // namespace

TEST(FilingDesign, EveryPageTableHasTheDesignsLengthBoundariesAndTypes) {
    tlvtest::ProgramFixture pf;
    // The declarant has no records, so every field is built from empty data.
    const model::DeclarantView v(db(), 1, prog().D);   // a declarant without any record
    filing::Options o;
    // Variant "E" is set for the whole walk over the page tables.
    o.variant = "E";
    o.disco = filing::file_name(1);
    const filing::Context c(v, o);
    std::set<std::string> seen;
    for (const filing::PageSpec& p : filing::page_specs()) {
        SCOPED_TRACE(std::string("page ") + p.code);
        const design::Page* page = design::page_of(p.code);
        ASSERT_NE(page, nullptr);
        seen.insert(p.code);
        // Complementary pages are also laid out for a second sheet, which must keep the same
        // boundaries and length.
        for (int sheet = 1; sheet <= (page->complementary ? 2 : 1); ++sheet) {
            bool more = false;
            const filing::Fields fields = filing::record_fields(p, c, sheet, more);
            // The 1-based record position where the next descriptor starts.
            int pos = 1;
            std::set<int> starts, ends;
            for (const design::Field& d : *page) {
                starts.insert(d.pos);
                ends.insert(d.end());
            }
            for (const pages::Field& f : fields) {
                ASSERT_GT(f.width, 0);
                const Span s{&f, pos, pos + f.width - 1};
                EXPECT_TRUE(starts.count(s.pos)) << "a field starts inside a design field at " << s.pos;
                EXPECT_TRUE(ends.count(s.end)) << "a field ends inside a design field at " << s.end;
                // Types are only compared when both ends line up; otherwise the misalignment is
                // already reported and the covered set would be partial or empty.
                if (starts.count(s.pos) && ends.count(s.end)) {
                    SCOPED_TRACE("position " + std::to_string(s.pos));
                    expect_fits(*page, s);
                }
                pos += f.width;
            }
            // Both the running position and record_width must give the design's length.
            EXPECT_EQ(pos - 1, page->length);
            EXPECT_EQ(pages::record_width(fields), page->length);
        }
    }
    // Every page the design gives is one the program writes.
    EXPECT_EQ(seen.size(), design::pages().size());
}

TEST(FilingDesign, TheFilesFrameHoldsTheDesignsConstantsAndTheDevelopersData) {
    tlvtest::ProgramFixture pf;
    // The characteristics text lets compose succeed for this company.
    filing_test::add_company(3);
    filing_test::put_texts(3, "I3", {filing_test::characteristics("0")});
    const filing::Composed f = filing_test::compose(3);
    ASSERT_TRUE(f.ok());
    const design::Frame& fr = design::frame();
    // Each frame field is checked in place in the composed file, its 1-based position turned into
    // a 0-based offset.
    for (int i = 0; i < fr.count; ++i) {
        const design::Field& d = fr.fields[i];
        EXPECT_EQ(design::check_field(d, f.bytes.substr(static_cast<size_t>(d.pos - 1), static_cast<size_t>(d.len))),
                  design::Fault::None)
            << "frame field " << d.n;
    }
    // These are 0-based offsets, so 92 is record position 93.
    EXPECT_EQ(f.bytes.substr(92, 4), "2.00");
    EXPECT_EQ(f.bytes.substr(100, 9), "A00000000");
    // The first page's start tag must begin exactly at pages_start, which is 1-based.
    EXPECT_EQ(f.bytes.compare(static_cast<size_t>(fr.pages_start - 1), 11, "<T20001000>"), 0);
    // The file must end with the design's trailer, taken here to be 18 bytes long.
    EXPECT_EQ(f.bytes.substr(f.bytes.size() - 18), fr.trailer);
}
