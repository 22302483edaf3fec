/*
 * Holds the fixed layouts of the six row lists and finds one by record type. Each entry pairs a
 * record type with a function that returns its catalogue layout. It then gives the fields in
 * screen order (variable number, catalogue field, column, kind, picture, accepted codes, code
 * length, help), followed by the nif, officers, partners and list_percentages flags. Var numbers
 * need not follow screen order: in P2 the field at column 14 is A_VAR7. An accepted-codes string
 * is read in chunks of code_len characters, so " +" with length 1 accepts a blank or a plus.
 */
#include "entry/lists.h"

namespace tlv {

namespace {

using K = ListField::Kind;

// Help for the physical/legal person flag, shared by the I4, P2 and P1 lists, whose fields accept
// only F or J.
constexpr const char* kPerson = "Persona : [F]ísica / [J]urídica";
// Help for the province or country code, shared by the P2, P1 and T1 lists; VI gives its own
// wording.
constexpr const char* kProvince = "Código Provincia/País";
// Picture of every Amount field and of the T1 Share field; the percent fields carry their own
// pictures, with four decimals in T1.
constexpr const char* kAmountPic = "99999,999.99";

// var, catalogue field, col, kind, picture, allowed, code_len, help
const ListDef kLists[] = {
    {model::I2::code,
     &model::I2::layout,
     {
         {1, model::as_field(model::I2::description), 2, K::Text, "@!", nullptr, 0, ""},
         {2, model::as_field(model::I2::activity_code), 68, K::Text, "!!!!!!", nullptr, 0, ""},
     }},
    {model::I4::code,
     &model::I4Officer::layout,
     {
         {1, model::as_field(model::I4Officer::nif), 2, K::Text, "@!", nullptr, 0, ""},
         {2, model::as_field(model::I4Officer::name), 13, K::Text, "@!", nullptr, 0, ""},
         {3, model::as_field(model::I4Officer::person), 56, K::Text, "!", "FJ", 1, kPerson},
         {4, model::as_field(model::I4Officer::office), 60, K::Text, "!", "1234567890 R", 1, "Cargo s/ Tabla"},
         {5, model::as_field(model::I4Officer::signs_tax), 64, K::Text, "!", " +", 1, "Firma I.Sociedades : [+] Sí"},
         {6, model::as_field(model::I4Officer::signs_cert), 68, K::Text, "!", " +", 1, "Firma Certificado : [+] Sí"},
         {7, model::as_field(model::I4Officer::meeting), 72, K::Text, "!", "PS ", 1, "En Junta : [P]residente / [S]ecretario"},
         {8, model::as_field(model::I4Officer::signs_accounts), 76, K::Text, "!", " +", 1, "Firma Cuentas Anuales : [+] Sí"},
     },
     /*nif=*/true, /*officers=*/true},
    {model::P2::code,
     &model::P2::layout,
     {
         {1, model::as_field(model::P2::nif), 2, K::Text, "@!", nullptr, 0, ""},
         {7, model::as_field(model::P2::representative), 14, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, model::as_field(model::P2::person), 18, K::Text, "!", "FJ", 1, kPerson},
         {2, model::as_field(model::P2::name), 21, K::Text, "@!", nullptr, 0, ""},
         {3, model::as_field(model::P2::province), 55, K::Text, "!!", nullptr, 0, kProvince},
         {4, model::as_field(model::P2::amount), 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, model::as_field(model::P2::percent), 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true, false, false, /*list_percentages=*/true},
    {model::P1::code,
     &model::P1::layout,
     {
         {1, model::as_field(model::P1::nif), 2, K::Text, "@!", nullptr, 0, ""},
         {2, model::as_field(model::P1::name), 13, K::Text, "@!", nullptr, 0, ""},
         {3, model::as_field(model::P1::province), 53, K::Text, "!!", nullptr, 0, kProvince},
         {4, model::as_field(model::P1::amount), 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, model::as_field(model::P1::percent), 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true},
    {model::VI::code,
     &model::VI::layout,
     {
         {1, model::as_field(model::VI::id), 2, K::Text, "@!", nullptr, 0, ""},
         {5, model::as_field(model::VI::person), 19, K::Text, "!", "FJ", 1, ""},
         {2, model::as_field(model::VI::name), 22, K::Text, "@!", nullptr, 0, ""},
         {6, model::as_field(model::VI::link), 50, K::Text, "!", "ABCDEFGHIJKL", 1, "Tipo Vinculación : letras A-L art. 16.3 LIS"},
         {3, model::as_field(model::VI::province), 53, K::Text, "!!", nullptr, 0, "Código Provincial/País"},
         // Exactly the operation kinds 1 to 13, written "1 " ... "9 ", "10" ... "13".
         {7, model::as_field(model::VI::operation), 56, K::Text, "!!", "1 2 3 4 5 6 7 8 9 10111213", 2, "Tipo Operación : s/Manual IS de 1 a 13"},
         {8, model::as_field(model::VI::direction), 60, K::Text, "!", "IP", 1, "[I] Ingreso /[P] Pago"},
         {9, model::as_field(model::VI::method), 63, K::Text, "!!", nullptr, 0, "Método Valor : Número y letra art. 16.4 LIS"},
         {4, model::as_field(model::VI::amount), 66, K::Amount, kAmountPic, nullptr, 0, ""},
     }},
    {model::T1::code,
     &model::T1::layout,
     {
         {1, model::as_field(model::T1::nif), 2, K::Text, "@!", nullptr, 0, ""},
         {8, model::as_field(model::T1::representative), 13, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, model::as_field(model::T1::person), 17, K::Text, "!", "FJ", 1, "Persona : [F]ísica / [J]urídica / [N]o Identificados"},
         {7, model::as_field(model::T1::resident), 21, K::Text, "!", "RX", 1,
          "Residente : [R] Sí / [X] No. En impresión sólo si Agrupac.Eur.Int.Eco."},
         {2, model::as_field(model::T1::name), 24, K::Text, "@!", nullptr, 0, ""},
         {3, model::as_field(model::T1::province), 54, K::Text, "!!", nullptr, 0, kProvince},
         {4, model::as_field(model::T1::share), 57, K::Share, kAmountPic, nullptr, 0, ""},
         {5, model::as_field(model::T1::percent), 70, K::Percent, "999.9999", nullptr, 0, ""},
     },
     /*nif=*/true, false, /*partners=*/true},
};

}  // namespace

// Returns the first entry whose type equals the argument exactly, so the match is case-sensitive.
// The pointer refers to the static table and stays valid for the whole run.
const ListDef* list_def(std::string_view type) {
    // d.type is turned into a string_view for the comparison, which compares the characters up to
    // its terminating null.
    for (const ListDef& d : kLists)
        if (type == d.type) return &d;
    // Any type not among the six, an empty view included, ends here.
    return nullptr;
}

}  // namespace tlv
