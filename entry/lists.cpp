#include "entry/lists.h"

namespace tlv {

namespace {

using K = ListField::Kind;

constexpr const char* kPerson = "Persona : [F]ísica / [J]urídica";
constexpr const char* kProvince = "Código Provincia/País";
constexpr const char* kAmountPic = "99999,999.99";

// var, pos, width, decimals, col, kind, picture, allowed, code_len, help
const ListDef kLists[] = {
    {"I2",
     {
         {1, 1, 50, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {2, 51, 6, 0, 68, K::Text, "!!!!!!", nullptr, 0, ""},
     }},
    {"I4",
     {
         {1, 1, 10, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {2, 11, 35, 0, 13, K::Text, "@!", nullptr, 0, ""},
         {3, 46, 1, 0, 56, K::Text, "!", "FJ", 1, kPerson},
         {4, 47, 1, 0, 60, K::Text, "!", "1234567890 R", 1, "Cargo s/ Tabla"},
         {5, 48, 1, 0, 64, K::Text, "!", " +", 1, "Firma I.Sociedades : [+] Sí"},
         {6, 49, 1, 0, 68, K::Text, "!", " +", 1, "Firma Certificado : [+] Sí"},
         {7, 50, 1, 0, 72, K::Text, "!", "PS ", 1, "En Junta : [P]residente / [S]ecretario"},
         {8, 51, 1, 0, 76, K::Text, "!", " +", 1, "Firma Cuentas Anuales : [+] Sí"},
     },
     /*nif=*/true, /*officers=*/true},
    {"P2",
     {
         {1, 1, 10, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {7, 59, 1, 0, 14, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, 58, 1, 0, 18, K::Text, "!", "FJ", 1, kPerson},
         {2, 11, 29, 0, 21, K::Text, "@!", nullptr, 0, ""},
         {3, 40, 2, 0, 55, K::Text, "!!", nullptr, 0, kProvince},
         {4, 42, 10, 2, 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, 52, 6, 2, 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true, false, false, /*list_percentages=*/true},
    {"P1",
     {
         {1, 1, 10, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {2, 11, 35, 0, 13, K::Text, "@!", nullptr, 0, ""},
         {3, 46, 2, 0, 53, K::Text, "!!", nullptr, 0, kProvince},
         {4, 48, 10, 2, 59, K::Amount, kAmountPic, nullptr, 0, ""},
         {5, 58, 6, 2, 72, K::Percent, "999.99", nullptr, 0, ""},
     },
     /*nif=*/true},
    {"VI",
     {
         {1, 1, 15, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {5, 54, 1, 0, 19, K::Text, "!", "FJ", 1, ""},
         {2, 16, 26, 0, 22, K::Text, "@!", nullptr, 0, ""},
         {6, 55, 1, 0, 50, K::Text, "!", "ABCDEFGHIJKL", 1, "Tipo Vinculación : letras A-L art. 16.3 LIS"},
         {3, 42, 2, 0, 53, K::Text, "!!", nullptr, 0, "Código Provincial/País"},
         // Exactly the operation kinds 1 to 13, written "1 " ... "9 ", "10" ... "13".
         {7, 56, 2, 0, 56, K::Text, "!!", "1 2 3 4 5 6 7 8 9 10111213", 2, "Tipo Operación : s/Manual IS de 1 a 13"},
         {8, 58, 1, 0, 60, K::Text, "!", "IP", 1, "[I] Ingreso /[P] Pago"},
         {9, 59, 2, 0, 63, K::Text, "!!", nullptr, 0, "Método Valor : Número y letra art. 16.4 LIS"},
         {4, 44, 10, 2, 66, K::Amount, kAmountPic, nullptr, 0, ""},
     }},
    {"T1",
     {
         {1, 1, 10, 0, 2, K::Text, "@!", nullptr, 0, ""},
         {8, 62, 1, 0, 13, K::Text, "!", "X ", 1, "Representante : [X] Si"},
         {6, 60, 1, 0, 17, K::Text, "!", "FJ", 1, "Persona : [F]ísica / [J]urídica / [N]o Identificados"},
         {7, 61, 1, 0, 21, K::Text, "!", "RX", 1,
          "Residente : [R] Sí / [X] No. En impresión sólo si Agrupac.Eur.Int.Eco."},
         {2, 11, 29, 0, 24, K::Text, "@!", nullptr, 0, ""},
         {3, 40, 2, 0, 54, K::Text, "!!", nullptr, 0, kProvince},
         {4, 42, 10, 2, 57, K::Share, kAmountPic, nullptr, 0, ""},
         {5, 52, 8, 4, 70, K::Percent, "999.9999", nullptr, 0, ""},
     },
     /*nif=*/true, false, /*partners=*/true},
};

}  // namespace

const ListDef* list_def(std::string_view type) {
    for (const ListDef& d : kLists)
        if (type == d.type) return &d;
    return nullptr;
}

}  // namespace tlv
