#include "entry/lists.h"

namespace tlv {

namespace {

using K = ListField::Kind;

constexpr const char* kPerson = "Persona : [F]ísica / [J]urídica";
constexpr const char* kProvince = "Código Provincia/País";
constexpr const char* kAmountPic = "99999,999.99";

// var, catalogue field, col, kind, picture, allowed, code_len, help
const ListDef kLists[] = {
    {"I2",
     {
         {1, "DESCRIPTION", 2, K::Text, "@!", nullptr, 0, ""},
         {2, "CODE", 68, K::Text, "!!!!!!", nullptr, 0, ""},
     }},
    {"I4",
     {
         {1, "NIF", 2, K::Text, "@!", nullptr, 0, ""},
         {2, "NAME", 13, K::Text, "@!", nullptr, 0, ""},
         {3, "PERSON", 56, K::Text, "!", "FJ", 1, kPerson},
         {4, "OFFICE", 60, K::Text, "!", "1234567890 R", 1, "Cargo s/ Tabla"},
         {5, "SIGNSTAX", 64, K::Text, "!", " +", 1, "Firma I.Sociedades : [+] Sí"},
         {6, "SIGNSCERT", 68, K::Text, "!", " +", 1, "Firma Certificado : [+] Sí"},
         {7, "MEETING", 72, K::Text, "!", "PS ", 1, "En Junta : [P]residente / [S]ecretario"},
         {8, "SIGNSACCOUNTS", 76, K::Text, "!", " +", 1, "Firma Cuentas Anuales : [+] Sí"},
     },
     /*nif=*/true, /*officers=*/true},
    {"P2",
     {
         {1, "NIF", 2, K::Text, "@!", nullptr, 0, ""},
         {7, "REPRESENTATIVE", 14, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, "PERSON", 18, K::Text, "!", "FJ", 1, kPerson},
         {2, "NAME", 21, K::Text, "@!", nullptr, 0, ""},
         {3, "PROVINCE", 55, K::Text, "!!", nullptr, 0, kProvince},
         {4, "AMOUNT", 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, "PERCENT", 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true, false, false, /*list_percentages=*/true},
    {"P1",
     {
         {1, "NIF", 2, K::Text, "@!", nullptr, 0, ""},
         {2, "NAME", 13, K::Text, "@!", nullptr, 0, ""},
         {3, "PROVINCE", 53, K::Text, "!!", nullptr, 0, kProvince},
         {4, "AMOUNT", 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, "PERCENT", 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true},
    {"VI",
     {
         {1, "ID", 2, K::Text, "@!", nullptr, 0, ""},
         {5, "PERSON", 19, K::Text, "!", "FJ", 1, ""},
         {2, "NAME", 22, K::Text, "@!", nullptr, 0, ""},
         {6, "LINK", 50, K::Text, "!", "ABCDEFGHIJKL", 1, "Tipo Vinculación : letras A-L art. 16.3 LIS"},
         {3, "PROVINCE", 53, K::Text, "!!", nullptr, 0, "Código Provincial/País"},
         // Exactly the operation kinds 1 to 13, written "1 " ... "9 ", "10" ... "13".
         {7, "OPERATION", 56, K::Text, "!!", "1 2 3 4 5 6 7 8 9 10111213", 2, "Tipo Operación : s/Manual IS de 1 a 13"},
         {8, "DIRECTION", 60, K::Text, "!", "IP", 1, "[I] Ingreso /[P] Pago"},
         {9, "METHOD", 63, K::Text, "!!", nullptr, 0, "Método Valor : Número y letra art. 16.4 LIS"},
         {4, "AMOUNT", 66, K::Amount, kAmountPic, nullptr, 0, ""},
     }},
    {"T1",
     {
         {1, "NIF", 2, K::Text, "@!", nullptr, 0, ""},
         {8, "REPRESENTATIVE", 13, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, "PERSON", 17, K::Text, "!", "FJ", 1, "Persona : [F]ísica / [J]urídica / [N]o Identificados"},
         {7, "RESIDENT", 21, K::Text, "!", "RX", 1,
          "Residente : [R] Sí / [X] No. En impresión sólo si Agrupac.Eur.Int.Eco."},
         {2, "NAME", 24, K::Text, "@!", nullptr, 0, ""},
         {3, "PROVINCE", 54, K::Text, "!!", nullptr, 0, kProvince},
         {4, "SHARE", 57, K::Share, kAmountPic, nullptr, 0, ""},
         {5, "PERCENT", 70, K::Percent, "999.9999", nullptr, 0, ""},
     },
     /*nif=*/true, false, /*partners=*/true},
};

}  // namespace

const model::TextLayout& ListDef::layout() const {
    namespace c = model::carac;
    const std::string_view t = type;
    if (t == "I2") return c::I2;
    if (t == "I4") return c::I4_OFFICER;
    if (t == "P2") return c::P2;
    if (t == "P1") return c::P1;
    if (t == "VI") return c::VI;
    return c::T1;
}

const ListDef* list_def(std::string_view type) {
    for (const ListDef& d : kLists)
        if (type == d.type) return &d;
    return nullptr;
}

}  // namespace tlv
