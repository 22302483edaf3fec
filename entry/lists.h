// The layouts of the row lists: which fields a list uses, where each one lies in the TEXTO of its
// CARAC record, where it is edited on the row of the list window, with which picture, which values
// it accepts and which help it shows on the message line.
//
//   type  list                                    text block
//   I2    activities                              the block after identification screen 1
//   I4    officers (two records per officer)      the block after the characteristics screen
//   P2    holders of the capital                  "PA"
//   P1    holdings in other entities              the block after "PA"
//   VI    related-party operations                "VI"
//   T1    partners of a transparent entity        the block after "TF"
#pragma once
#include <string_view>
#include <vector>

#include "model/catalog.h"

namespace tlv {

struct ListField {
    enum class Kind {
        Text,      // character field of `width` characters
        Amount,    // number with calculator and converter
        Percent,   // number with calculator
        Share,     // number computed by the list and only shown (a partner's share of the base)
    };
    int var;               // the field is A_VAR<var>
    model::TextField field;   // the field of the record type's shape in the record catalogue
    int col;               // screen column on the row of the window
    Kind kind;
    const char* picture;
    const char* allowed;   // nullptr: any value; else the accepted codes, each code_len characters
    int code_len;
    const char* help;      // message-line help (UTF-8); empty for none

    bool numeric() const { return kind != Kind::Text; }
};

struct ListDef {
    const char* type;                       // the record type
    const model::TextLayout& (*shape)();    // the layout of its rows in the record catalogue
    std::vector<ListField> fields;   // in screen and reading order; the first is A_VAR1
    bool nif = false;                // the first field is a tax identification number
    bool officers = false;           // each row takes a second record: A_VAR9, the office data
    bool partners = false;           // shares of the base and the unidentified partners' line
    bool list_percentages = false;   // two percentages of the whole list, stored in the first row

    // The layout of the list's rows in the record catalogue, and a field of it.
    const model::TextLayout& layout() const { return shape(); }
    const model::TextField& field(const ListField& f) const { return f.field; }
};

// The layout of a list by record type; nullptr for a type that is not a row list.
const ListDef* list_def(std::string_view type);

// The two percentages of the whole P2 list (fields of its first row), and their screen places.
inline constexpr model::TextField kListPctField[2] = {model::as_field(model::P2::list_pct1), model::as_field(model::P2::list_pct2)};
inline constexpr int kListPctRow[2] = {19, 20};
inline constexpr int kListPctCol = 72;

}  // namespace tlv
