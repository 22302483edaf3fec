// The record catalogue: every CARAC record type's text layout and every DATOS record type's rows
// and slots, named once. Screens, computations, outputs, the import and the sample-data
// generator read and write records through these names; no position or slot number is written
// out anywhere else.
//
// CARAC rows hold one text field, TEXTO (kCaracTextWidth characters); a record type cuts it into
// fields by character position (1-based) and width. A field is one of
//   Text          the characters as stored (trailing blanks kept);
//   Num           a number as STR(value, width, decimals): right-aligned, blanks before it;
//   NumBlankZero  the same, but blanks when the value is zero (the row lists);
//   Date          "dd-mm-yy" (years from the runtime's epoch window), blanks for the empty date.
// A number or date read from blanks or garbage is 0 or the empty date. A number that does not fit
// its width is refused by the typed setters (the row is left as it was).
//
// DATOS rows hold kAmountSlots amounts after EMPRESA and APARTADO: slot k is field k + 2. A record
// type has a fixed number of rows; its slots' meanings are named below by type (a1, a6, l1 ...).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/layouts.h"
#include "model/slots.h"
#include "runtime/format/format.h"

namespace tlv::model {

// ---------------------------------------------------------------- CARAC text layouts

// A field as the catalogue lists it: its name (the screens' and checks' tables), its position,
// width and kind (from its handle, model/record_types.h).
struct TextField {
    const char* name;
    int pos;     // first character, 1-based
    int width;
    FieldKind kind = FieldKind::Text;
    int decimals = 0;
    constexpr int end() const { return pos + width - 1; }
};
template <class S>
constexpr TextField named(const char* name, Field<S> f) {
    return {name, f.pos, f.width, f.kind, f.decimals};
}
template <class S>
constexpr TextField as_field(Field<S> f) {
    return {"", f.pos, f.width, f.kind, f.decimals};
}

// One shape of row of a CARAC record type (a type may have several: the I3 first row, its staff
// row, its cause lines).
struct TextLayout {
    const char* type;    // APARTADO
    const char* shape;   // which row of the type this layout describes
    std::vector<TextField> fields;
    // The field of that name; a name the layout does not have is a programming error (aborts).
    const TextField& field(std::string_view name) const;
    bool has(std::string_view name) const;
};

// Number and date texts of a field, and their reading back.
std::string number_text(double v, const TextField& f);   // STR, or blanks (NumBlankZero and 0)
bool number_fits(double v, const TextField& f);
std::string ddmmyy(Date d);                              // "dd-mm-yy"; 8 blanks for the empty date
Date from_ddmmyy(std::string_view s);                    // empty for blanks or an invalid date

// A typed view of one CARAC row under one layout. The text is always kCaracTextWidth characters
// (shorter texts are padded with blanks); characters outside the fields written are kept.
class TextRow {
public:
    explicit TextRow(const TextLayout& layout, std::string text = {});
    const TextLayout& layout() const { return *layout_; }
    const std::string& str() const { return text_; }
    bool blank() const;   // every character blank

    std::string text(std::string_view name) const;
    double num(std::string_view name) const;   // rounded to the field's decimals
    Date date(std::string_view name) const;
    char ch(std::string_view name) const { return text(name)[0]; }

    // Text is cut or padded to the field's width.
    void set_text(std::string_view name, std::string_view value);
    // False (row unchanged) when the number does not fit the field.
    [[nodiscard]] bool set_num(std::string_view name, double value);
    void set_date(std::string_view name, Date d);

    // By field.
    std::string text(const TextField& f) const;
    double num(const TextField& f) const;
    Date date(const TextField& f) const;
    void set_text(const TextField& f, std::string_view value);
    [[nodiscard]] bool set_num(const TextField& f, double value);
    void set_date(const TextField& f, Date d);

private:
    const TextLayout* layout_;
    std::string text_;
};

// A row of the CARAC shape S (model/record_types.h) read and written through S's field handles:
// a field of another shape does not compile.
template <class S>
class Text {
public:
    explicit Text(std::string text = {}) : row_(S::layout(), std::move(text)) {}
    const std::string& str() const { return row_.str(); }
    bool blank() const { return row_.blank(); }
    const TextRow& row() const { return row_; }

    std::string text(Field<S> f) const { return row_.text(as_field(f)); }
    double num(Field<S> f) const { return row_.num(as_field(f)); }
    Date date(Field<S> f) const { return row_.date(as_field(f)); }
    char ch(Field<S> f) const { return text(f)[0]; }
    void set_text(Field<S> f, std::string_view value) { row_.set_text(as_field(f), value); }
    [[nodiscard]] bool set_num(Field<S> f, double value) { return row_.set_num(as_field(f), value); }
    void set_date(Field<S> f, Date d) { row_.set_date(as_field(f), d); }

private:
    TextRow row_;
};

// The layouts, by type and shape.
namespace carac {
// I3, characteristics: first row (regime, flags, staff averages, registry sheets, cooperative
// rate, transparency or cooperative type, reserved numbers, date the accounts were drawn up),
// staff row, and up to two cause lines.
extern const TextLayout I3_FIRST, I3_STAFF, I3_CAUSE;
// Position of characteristics flag n (1-23; flag 1 is the regime code) in the first I3 row, and
// its field name ("FLAG7").
int i3_flag_position(int n);
std::string i3_flag(int n);
// The staff values APERSO 1-14 by index: 1-4 in the first row, 5-14 in the staff row.
std::string i3_staff(int i);
extern const TextLayout I2;                  // activities
extern const TextLayout I4_OFFICER, I4_OFFICE;   // officers: the officer's row and the office data row
extern const TextLayout P1, P2;              // holdings and holders of the capital
extern const TextLayout VI;                  // related-party operations
extern const TextLayout T1;                  // partners of a transparent entity
extern const TextLayout GR_1, GR_2;          // group data
extern const TextLayout FU_1, FU_2;          // merger data
extern const TextLayout BA;                  // bank account, previous receipt, payment flags
extern const TextLayout IG;                  // management report line
extern const TextLayout CE;                  // meeting date of the certificate
extern const TextLayout CJ_HEADER, CJ_LINE;  // certificate of the general meeting
// Every layout (for checks). Some fields span others (BA's whole account, I4's whole office data).
const std::vector<const TextLayout*>& all();
// "ID1" ... : the name of the i-th group identifier (1-14).
std::string gr_id(int i);
}  // namespace carac

// ---------------------------------------------------------------- DATOS record types

struct AmountType {
    const char* type;
    int rows;
    int slots[4];   // slots used in each row (the rest of the row holds zeros)
};
// The row of a typed amount record (model/record_types.h).
template <class R>
constexpr AmountType amount_type_of() {
    AmountType t{R::code, R::rows, {0, 0, 0, 0}};
    for (int r = 0; r < R::rows; ++r) t.slots[r] = R::row_slots[static_cast<size_t>(r)];
    return t;
}

// Every DATOS record type with its rows; nullptr for a type that is not one.
const AmountType* amount_type(std::string_view type);
const std::vector<AmountType>& amount_types();

// Slot meanings: model/slots.h.

}  // namespace tlv::model
