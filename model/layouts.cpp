/*
 * Builds the field lists that create and open the four tables, and the key of CARAC and DATOS
 * rows. fields_of chooses the list by work area, and any area other than 1-3 gets the DATOS
 * layout. The DATOS list is two key fields followed by kAmountSlots amount fields.
 */
#include "model/layouts.h"

#include <cstdio>

namespace tlv::model {

using table::FieldDef;

std::vector<FieldDef> texto_fields() {
    return {{"CLAVE", 'C', kTextoKeyWidth, 0}, {"TEXTO", 'C', kTextoTextWidth, 0}};
}

std::vector<FieldDef> empre_fields() {
    return {
        {"NUMERO", 'N', 3, 0},   {"NOMBRE", 'C', 35, 0},   {"NIF", 'C', 10, 0},      {"DELEG", 'C', 20, 0},
        {"ADMIN", 'C', 20, 0},   {"CODIGADM", 'C', 5, 0},  {"PERINI", 'D', 8, 0},    {"PERFIN", 'D', 8, 0},
        {"PERIODO", 'C', 1, 0},  {"CNAE", 'C', 4, 0},      {"CODIGVIA", 'C', 2, 0},  {"NOMBRVIA", 'C', 30, 0},
        {"NUMERVIA", 'C', 3, 0}, {"ESCALVIA", 'C', 2, 0},  {"PISOVIA", 'C', 2, 0},   {"PUERTVIA", 'C', 2, 0},
        {"TELEFONO", 'C', 10, 0}, {"CODIGPOS", 'C', 5, 0}, {"MUNIC", 'C', 25, 0},    {"PROVI", 'C', 20, 0},
        {"TOMO", 'C', 6, 0},     {"FOLIO", 'C', 6, 0},     {"HOJA", 'C', 8, 0},      {"JURIDICA", 'C', 1, 0},
        {"ESTADO", 'C', 2, 0},   {"CUENTA", 'C', 2, 0},    {"MEMORIA", 'C', 2, 0},   {"CARACTER", 'C', 2, 0},
    };
}

std::vector<FieldDef> carac_fields() {
    return {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"TEXTO", 'C', kCaracTextWidth, 0}};
}

std::vector<FieldDef> datos_fields() {
    std::vector<FieldDef> f = {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}};
    for (int k = 1; k <= kAmountSlots; ++k) {
        char name[8];
        // Zero-padded names IMP01 to IMP70 fit the 8-byte buffer with their terminator. Slot k
        // becomes field k + 2.
        std::snprintf(name, sizeof name, "IMP%02d", k);
        f.push_back({name, 'N', kAmountWidth, 2});
    }
    return f;
}

std::vector<FieldDef> fields_of(const TableDef& t) {
    switch (t.area) {
    case 1: return texto_fields();
    case 2: return empre_fields();
    case 3: return carac_fields();
    default: return datos_fields();
    }
}

// For example, key5(7, "B") gives "  7B ". The type is padded with blanks or cut to two
// characters. Declarants 1-998 always fill exactly three characters.
std::string key5(int empresa, const std::string& apartado) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%3d", empresa);
    std::string a = apartado;
    a.resize(2, ' ');
    return std::string(buf, 3) + a;
}

}  // namespace tlv::model
