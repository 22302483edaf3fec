// The pages of the filing file as tables of field descriptors (pages/page.h), one builder per
// page, and what they read: the declarant as the outputs see it (model::DeclarantView), its
// working arrays and flags, and the file's options.
//
// A builder returns the page's data fields (from record position 13 up to its trailing blanks)
// for one sheet; pages with complementary sheets (02, 24) say whether another sheet follows.
// record_fields() frames them into the whole record: start tag, sheet indicator, data, trailing
// blanks, end tag. The design test holds every record against the agency's design.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/catalog.h"
#include "model/view.h"
#include "return/filing.h"
#include "pages/page.h"

namespace tlv::filing {

using Fields = std::vector<pages::Field>;

// What the page builders read. The sources of the fields refer to it: it outlives the fields.
struct Context {
    Context(const model::DeclarantView& view, const Options& options);

    const model::DeclarantView& v;
    const model::Declarant& d;
    Options o;
    Result result;

    // Slot k of an amount record type (row 1), rounded to 2 decimals; 0 when missing.
    template <class R>
    double slot(model::Slot<R> k) const {
        return v.amounts<R>().value(k);
    }
    template <class R>
    double slot_sum(model::Slot<R> a, model::Slot<R> b) const {
        return v.amounts<R>().sum(a, b);
    }
    template <class R>
    bool has() const {
        return v.has_amounts<R>();
    }
    // Element i (1-based) of a working array, as held.
    static double el(const std::vector<double>& a, int i) { return model::at(a, i); }
    static double el_sum(const std::vector<double>& a, int i, int j);
    // The rows of a text record type under a layout, in table order.
    template <class S>
    model::Text<S> text(size_t i = 0) const {
        return v.text<S>(i);
    }
    template <class S>
    size_t text_rows() const {
        return v.texts<S>().size();
    }
    std::string regime() const { return d.M_REGTRIBU; }
    bool cooperative() const { return d.M_REGTRIBU == "4"; }
};

// An officer of the I4 list: its officer row and its office row.
struct Officer {
    model::Text<model::I4Officer> officer;
    model::Text<model::I4Office> office;
};
std::vector<Officer> officers(const Context& c);

struct PageSpec {
    const char* key;        // the page's key in the page lists: "1 ", "10", "4B", "D "
    const char* code;       // the page code: "01000", "14B00", "DID00"
    int trailing;           // blanks after the page's data
    bool (*applies)(const Context&);
    Fields (*data)(const Context&, int sheet, bool& more);
};

// Every page the file can hold, in the order of the longer page list.
const std::vector<PageSpec>& page_specs();
const PageSpec* spec_of(std::string_view key);
// The whole record of a page's sheet (1-based): start tag, sheet indicator, data, trailing
// blanks, end tag; `more` is set when another sheet follows.
Fields record_fields(const PageSpec& p, const Context& c, int sheet, bool& more);

// The page builders.
Fields page01(const Context& c, int sheet, bool& more);
Fields page02(const Context& c, int sheet, bool& more);
Fields page03(const Context& c, int sheet, bool& more);
Fields page04(const Context& c, int sheet, bool& more);
Fields page05(const Context& c, int sheet, bool& more);
Fields page06(const Context& c, int sheet, bool& more);
Fields page07(const Context& c, int sheet, bool& more);
Fields page08(const Context& c, int sheet, bool& more);
Fields page10(const Context& c, int sheet, bool& more);
Fields page11(const Context& c, int sheet, bool& more);
Fields page12(const Context& c, int sheet, bool& more);
Fields page13(const Context& c, int sheet, bool& more);
Fields page14(const Context& c, int sheet, bool& more);
Fields page14b(const Context& c, int sheet, bool& more);
Fields page15(const Context& c, int sheet, bool& more);
Fields page16(const Context& c, int sheet, bool& more);
Fields page16b(const Context& c, int sheet, bool& more);
Fields page17(const Context& c, int sheet, bool& more);
Fields page18(const Context& c, int sheet, bool& more);
Fields page18b(const Context& c, int sheet, bool& more);
Fields page19(const Context& c, int sheet, bool& more);
Fields page20b(const Context& c, int sheet, bool& more);
Fields page21(const Context& c, int sheet, bool& more);
Fields page22(const Context& c, int sheet, bool& more);
Fields page23(const Context& c, int sheet, bool& more);
Fields page24(const Context& c, int sheet, bool& more);
Fields page26(const Context& c, int sheet, bool& more);
Fields page_did(const Context& c, int sheet, bool& more);

// ---- field helpers shared by the builders

// An amount (17 positions) of a computed value.
pages::Field amount(std::function<double()> f);
// An amount of slot k of a record type.
template <class R>
pages::Field slot(const Context& c, model::Slot<R> k) {
    return amount([&c, k] { return c.slot(k); });
}
// A number of the given width of a computed value.
pages::Field number(int width, std::function<double()> f);
// A text of the given width.
pages::Field text(int width, std::function<std::string()> f);
// A one-character indicator: "1" when the condition holds, else "0".
pages::Field flag(std::function<bool()> f);
// A date as "yyyymmdd" read as a number (zero for the empty date).
double date_number(Date d);
// Appends fields to a table.
void add(Fields& out, const Fields& more);
void add(Fields& out, pages::Field f);

// The statement of changes in equity as pages 10 and 11 read it: v(r, c) for rows 1-10 and columns
// 1-11, and the row totals t(r).
struct Equity {
    double v[11][12] = {};   // [r][c], 1-based
    double t[11] = {};
};
Equity equity_of(const Context& c);

// The group table G[1..65] of page 26.
std::vector<double> group_table(const Context& c);

// The partners' base of page 24 and one partner's share of it.
double partners_base(const Context& c);

}  // namespace tlv::filing
