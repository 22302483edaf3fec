// The record types of the catalogue as types: every CARAC record type (each shape of its rows)
// and every DATOS record type is a struct here, and its fields and slots are compile-time handles
// typed by their record.
//
//   Slot<R>    a slot of DATOS record type R (slot k is field k + 2 of its row). The named slots
//              are the constants of model/slots.h (L1_RATE is a Slot<L1>); a computed one is
//              R::at(k), checked against the record's slot count. A Slot<R> reads as its number
//              where a number is wanted (working arrays), but a typed reader of record R accepts
//              no slot of another record.
//   Field<S>   a field of the CARAC row shape S: position (1-based), width and kind. A typed row
//              of shape S (model::Text<S>, model/catalog.h) accepts no field of another shape.
//   EmpreText, EmpreDate   a character or date field of the EMPRE row (empre::NOMBRE ...).
//
// The record codes (APARTADO) and the field names live here and in model/catalog.cpp only.
#pragma once
#include <array>
#include <cstdlib>

namespace tlv::model {

// ---------------------------------------------------------------- DATOS: slots

namespace detail {
// Reached only for a slot outside its record: in a constant expression it does not compile.
[[noreturn]] inline void slot_outside_record() { std::abort(); }
}  // namespace detail

template <class R>
struct Slot {
    using record = R;
    int k;
    constexpr explicit Slot(int n) : k(n) {}
    constexpr operator int() const { return k; }
    constexpr Slot& operator++() {
        ++k;
        return *this;
    }
};

// An amount record type: its code, its rows and the slots each row uses (the rest of a row holds
// zeros); `slots` is the widest row.
template <class R, int Rows>
struct AmountRecord {
    static constexpr int rows = Rows;
    // Slot k of the record (1 to the widest row).
    static constexpr Slot<R> at(int k) {
        if (k < 1 || k > R::slots) detail::slot_outside_record();
        return Slot<R>(k);
    }
};

#define TLV_AMOUNT_RECORD(R, CODE, SLOTS)                              \
    struct R : AmountRecord<R, 1> {                                    \
        static constexpr const char* code = CODE;                      \
        static constexpr int slots = SLOTS;                            \
        static constexpr std::array<int, 1> row_slots = {SLOTS};       \
    }

inline constexpr int kAllSlots = 70;   // a record whose rows may use every slot (kAmountSlots)

// The balance sheet: rows 1-2 the current year (assets, equity and liabilities), rows 3-4 the
// previous year.
struct B : AmountRecord<B, 4> {
    static constexpr const char* code = "B ";
    static constexpr std::array<int, 4> row_slots = {21, 32, 21, 32};
    static constexpr int slots = 32;
};
// Profit and loss and distribution of results: row 1 current year, row 2 previous year.
struct PE : AmountRecord<PE, 2> {
    static constexpr const char* code = "PE";
    static constexpr std::array<int, 2> row_slots = {63, 63};
    static constexpr int slots = 63;
};
TLV_AMOUNT_RECORD(A1, "A1", 40);
TLV_AMOUNT_RECORD(A2, "A2", 40);
TLV_AMOUNT_RECORD(A3, "A3", 40);
TLV_AMOUNT_RECORD(A4, "A4", 40);
TLV_AMOUNT_RECORD(A5, "A5", 40);
TLV_AMOUNT_RECORD(A6, "A6", 50);
TLV_AMOUNT_RECORD(L1, "L1", kAllSlots);
TLV_AMOUNT_RECORD(L2, "L2", kAllSlots);
TLV_AMOUNT_RECORD(L4, "L4", kAllSlots);
TLV_AMOUNT_RECORD(L5, "L5", kAllSlots);
TLV_AMOUNT_RECORD(L6, "L6", kAllSlots);
TLV_AMOUNT_RECORD(L7, "L7", kAllSlots);
TLV_AMOUNT_RECORD(D1, "D1", kAllSlots);
TLV_AMOUNT_RECORD(D2, "D2", kAllSlots);
TLV_AMOUNT_RECORD(D3, "D3", kAllSlots);
TLV_AMOUNT_RECORD(D4, "D4", kAllSlots);
TLV_AMOUNT_RECORD(D5, "D5", kAllSlots);
TLV_AMOUNT_RECORD(D6, "D6", kAllSlots);
TLV_AMOUNT_RECORD(D7, "D7", kAllSlots);
TLV_AMOUNT_RECORD(D8, "D8", kAllSlots);
TLV_AMOUNT_RECORD(CO, "CO", 29);
TLV_AMOUNT_RECORD(T2, "T2", kAllSlots);
TLV_AMOUNT_RECORD(TR, "TR", kAllSlots);
// The statement of changes in equity: four rows of 60, 50, 60, 50 slots.
struct EC : AmountRecord<EC, 4> {
    static constexpr const char* code = "EC";
    static constexpr std::array<int, 4> row_slots = {60, 50, 60, 50};
    static constexpr int slots = 60;
};
// The notes tables: row 1 current year, row 2 previous year, 40 slots each.
#define TLV_NOTES_RECORD(R, CODE)                                      \
    struct R : AmountRecord<R, 2> {                                    \
        static constexpr const char* code = CODE;                      \
        static constexpr std::array<int, 2> row_slots = {40, 40};      \
        static constexpr int slots = 40;                               \
    }
TLV_NOTES_RECORD(M1, "M1");
TLV_NOTES_RECORD(M2, "M2");
TLV_NOTES_RECORD(M3, "M3");
TLV_NOTES_RECORD(M4, "M4");
TLV_NOTES_RECORD(M5, "M5");
TLV_NOTES_RECORD(M6, "M6");
#undef TLV_NOTES_RECORD
#undef TLV_AMOUNT_RECORD

// Calls f.template operator()<R>() for every amount record type, in the catalogue's order.
template <class F>
void for_each_amount_record(F&& f) {
    f.template operator()<B>();
    f.template operator()<PE>();
    f.template operator()<A1>();
    f.template operator()<A2>();
    f.template operator()<A3>();
    f.template operator()<A4>();
    f.template operator()<A5>();
    f.template operator()<A6>();
    f.template operator()<L1>();
    f.template operator()<L2>();
    f.template operator()<L4>();
    f.template operator()<L5>();
    f.template operator()<L6>();
    f.template operator()<L7>();
    f.template operator()<D1>();
    f.template operator()<D2>();
    f.template operator()<D3>();
    f.template operator()<D4>();
    f.template operator()<D5>();
    f.template operator()<D6>();
    f.template operator()<D7>();
    f.template operator()<D8>();
    f.template operator()<CO>();
    f.template operator()<T2>();
    f.template operator()<TR>();
    f.template operator()<EC>();
    f.template operator()<M1>();
    f.template operator()<M2>();
    f.template operator()<M3>();
    f.template operator()<M4>();
    f.template operator()<M5>();
    f.template operator()<M6>();
}

// ---------------------------------------------------------------- CARAC: fields

enum class FieldKind { Text, Num, NumBlankZero, Date };

struct TextLayout;

// A field of the row shape S: first character (1-based), width, kind, decimals of a number.
template <class S>
struct Field {
    int pos;
    int width;
    FieldKind kind = FieldKind::Text;
    int decimals = 0;
    constexpr int end() const { return pos + width - 1; }
};

// A CARAC record type; its rows have one or several shapes. A shape names its record type
// (`record`), its fields, and its layout in the catalogue (layout(), for the checks and the screens'
// field tables).
template <class R>
struct TextRecord {};

struct I2 : TextRecord<I2> {   // activities
    using record = I2;
    static constexpr const char* code = "I2";
    using F = Field<I2>;
    static constexpr F description{1, 50}, activity_code{51, 6};
    static const TextLayout& layout();
};

// I3, characteristics: a first row, a staff row and up to two cause lines.
struct I3 {
    static constexpr const char* code = "I3";
};
struct I3First {
    using record = I3;
    using F = Field<I3First>;
    static constexpr F regime{1, 1};
    // Characteristics flag n (2-23; flag 1 is the regime code): characters 2-14, then 46-54.
    static constexpr F flag(int n) { return F{n <= 14 ? n : n + 31, 1}; }
    // Staff values APERSO 1-4 (5-14 are in the staff row).
    static constexpr F staff(int i) { return F{15 + 6 * (i - 1), 6}; }
    static constexpr F sheets{39, 4};
    static constexpr F coop_rate{43, 2, FieldKind::Num, 0};
    static constexpr F type{45, 1};
    static constexpr F reserved1{58, 6, FieldKind::Num, 2}, reserved2{64, 6, FieldKind::Num, 2};
    static constexpr F drawn_up{70, 8, FieldKind::Date};
    static const TextLayout& layout();
};
struct I3Staff {
    using record = I3;
    using F = Field<I3Staff>;
    // Staff values APERSO 5-14.
    static constexpr F staff(int i) { return F{1 + 6 * (i - 5), 6}; }
    static const TextLayout& layout();
};
struct I3Cause {
    using record = I3;
    using F = Field<I3Cause>;
    static constexpr F cause{1, 64};
    static const TextLayout& layout();
};

// I4, officers: the officer's row and the office data row after it.
struct I4 {
    static constexpr const char* code = "I4";
};
struct I4Officer {
    using record = I4;
    using F = Field<I4Officer>;
    static constexpr F nif{1, 10}, name{11, 35}, person{46, 1}, office{47, 1}, signs_tax{48, 1}, signs_cert{49, 1},
        meeting{50, 1}, signs_accounts{51, 1};
    static const TextLayout& layout();
};
struct I4Office {
    using record = I4;
    using F = Field<I4Office>;
    static constexpr F data{1, 78}, appointed{1, 8, FieldKind::Date}, term{9, 2}, notary{11, 15},
        // The registry entry of the appointment: volume, folio, entry mark.
        volume{26, 5}, folio{31, 5}, entry{36, 1}, province{37, 2}, address{39, 15};
    static const TextLayout& layout();
};

struct P1 {   // holdings
    using record = P1;
    static constexpr const char* code = "P1";
    using F = Field<P1>;
    static constexpr F nif{1, 10}, name{11, 35}, province{46, 2}, amount{48, 10, FieldKind::NumBlankZero, 2},
        percent{58, 6, FieldKind::NumBlankZero, 2};
    static const TextLayout& layout();
};
struct P2 {   // holders of the capital
    using record = P2;
    static constexpr const char* code = "P2";
    using F = Field<P2>;
    static constexpr F nif{1, 10}, name{11, 29}, province{40, 2}, amount{42, 10, FieldKind::NumBlankZero, 2},
        percent{52, 6, FieldKind::NumBlankZero, 2}, person{58, 1}, representative{59, 1},
        list_pct1{60, 6, FieldKind::NumBlankZero, 2}, list_pct2{66, 6, FieldKind::NumBlankZero, 2};
    static const TextLayout& layout();
};
struct VI {   // related-party operations
    using record = VI;
    static constexpr const char* code = "VI";
    using F = Field<VI>;
    static constexpr F id{1, 15}, name{16, 26}, province{42, 2}, amount{44, 10, FieldKind::NumBlankZero, 2},
        person{54, 1}, link{55, 1}, operation{56, 2}, direction{58, 1}, method{59, 2};
    static const TextLayout& layout();
};
struct T1 {   // partners of a transparent entity
    using record = T1;
    static constexpr const char* code = "T1";
    using F = Field<T1>;
    static constexpr F nif{1, 10}, name{11, 29}, province{40, 2}, share{42, 10, FieldKind::NumBlankZero, 2},
        percent{52, 8, FieldKind::NumBlankZero, 4}, person{60, 1}, resident{61, 1}, representative{62, 1};
    static const TextLayout& layout();
};

// GR, group data: two rows of seven identifiers each (1-7, 8-14) and their amounts.
struct GR {
    static constexpr const char* code = "GR";
};
struct GR1 {
    using record = GR;
    using F = Field<GR1>;
    static constexpr F id(int i) { return F{1 + 9 * (i - 1), 9}; }   // 1-7
    static constexpr F amount1{67, 12, FieldKind::Num, 2};
    static const TextLayout& layout();
};
struct GR2 {
    using record = GR;
    using F = Field<GR2>;
    static constexpr F id(int i) { return F{1 + 9 * (i - 8), 9}; }   // 8-14
    static constexpr F number{64, 3, FieldKind::Num, 0}, amount2{67, 12, FieldKind::Num, 2};
    static const TextLayout& layout();
};

// FU, merger data: two rows.
struct FU {
    static constexpr const char* code = "FU";
};
struct FU1 {
    using record = FU;
    using F = Field<FU1>;
    static constexpr F kind{1, 1}, id{2, 9}, name{11, 45}, date{56, 8, FieldKind::Date},
        amount1{64, 12, FieldKind::Num, 2};
    static const TextLayout& layout();
};
struct FU2 {
    using record = FU;
    using F = Field<FU2>;
    static constexpr F kind{1, 1}, id{2, 9}, name{11, 45}, amount2{56, 12, FieldKind::Num, 2},
        amount3{68, 12, FieldKind::Num, 2};
    static const TextLayout& layout();
};

struct BA {   // bank account, previous receipt, payment flags
    using record = BA;
    static constexpr const char* code = "BA";
    using F = Field<BA>;
    static constexpr F iban_check{1, 2};
    // The five groups of four characters of the account after the check digits (1-5).
    static constexpr F iban(int i) { return F{3 + 4 * (i - 1), 4}; }
    static constexpr F account{1, 22}, receipt{23, 13}, cash{36, 1}, waiver{37, 1}, all{1, 37};
    static const TextLayout& layout();
};
struct IG {   // management report line
    using record = IG;
    static constexpr const char* code = "IG";
    using F = Field<IG>;
    static constexpr F line{1, 60};
    static const TextLayout& layout();
};
struct CE {   // meeting date of the certificate
    using record = CE;
    static constexpr const char* code = "CE";
    using F = Field<CE>;
    static constexpr F meeting{18, 8, FieldKind::Date};
    static const TextLayout& layout();
};

// CJ, certificate of the general meeting: a header row and text lines.
struct CJ {
    static constexpr const char* code = "CJ";
};
struct CJHeader {
    using record = CJ;
    using F = Field<CJHeader>;
    static constexpr F model_kind{1, 1}, place{2, 15}, signed_on{17, 8, FieldKind::Date},
        audit_first{25, 3, FieldKind::Num, 0}, audit_last{28, 3, FieldKind::Num, 0}, newspaper{31, 15},
        news_date{46, 8, FieldKind::Date}, gazette_date{54, 8, FieldKind::Date}, convocation{62, 1},
        present{63, 3, FieldKind::Num, 0}, present_pct{66, 3, FieldKind::Num, 0},
        represented{69, 3, FieldKind::Num, 0}, represented_pct{72, 3, FieldKind::Num, 0},
        adopted_pct{75, 3, FieldKind::Num, 0},
        // The sign of the result the result lines were written for ("+", "-", "0"; blank in rows
        // stored before it was kept).
        result_sign{78, 1};
    static const TextLayout& layout();
};
struct CJLine {
    using record = CJ;
    using F = Field<CJLine>;
    static constexpr F line{1, 60};
    static const TextLayout& layout();
};

// The code of a CARAC shape's or a record type's record.
template <class S>
constexpr const char* code_of() {
    if constexpr (requires { S::record::code; })
        return S::record::code;
    else
        return S::code;
}

// ---------------------------------------------------------------- EMPRE

// A character field and a date field of the declarant's EMPRE row.
struct EmpreText {
    const char* name;
    int width;
};
struct EmpreDate {
    const char* name;
};

namespace empre {
inline constexpr EmpreText NOMBRE{"NOMBRE", 35}, NIF{"NIF", 10}, DELEG{"DELEG", 20}, ADMIN{"ADMIN", 20},
    CODIGADM{"CODIGADM", 5}, PERIODO{"PERIODO", 1}, CNAE{"CNAE", 4}, CODIGVIA{"CODIGVIA", 2},
    NOMBRVIA{"NOMBRVIA", 30}, NUMERVIA{"NUMERVIA", 3}, ESCALVIA{"ESCALVIA", 2}, PISOVIA{"PISOVIA", 2},
    PUERTVIA{"PUERTVIA", 2}, TELEFONO{"TELEFONO", 10}, CODIGPOS{"CODIGPOS", 5}, MUNIC{"MUNIC", 25},
    PROVI{"PROVI", 20}, TOMO{"TOMO", 6}, FOLIO{"FOLIO", 6}, HOJA{"HOJA", 8}, JURIDICA{"JURIDICA", 1},
    ESTADO{"ESTADO", 2}, CUENTA{"CUENTA", 2}, MEMORIA{"MEMORIA", 2}, CARACTER{"CARACTER", 2};
inline constexpr EmpreText NUMERO{"NUMERO", 3};   // a number: its text as stored
inline constexpr EmpreDate PERINI{"PERINI"}, PERFIN{"PERFIN"};
}  // namespace empre

}  // namespace tlv::model
