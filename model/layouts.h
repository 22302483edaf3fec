// The four tables of the program: their files, aliases, work areas, index keys and fields.
//
//   area  file          alias  index file    key
//   1     TLVTEXTO.DBF  TEXTO  TLVTEXTO.NDX  CLAVE
//   2     TLVEMPRE.DBF  EMPRE  TLVEMPRE.NDX  NUMERO
//   3     TLVCARAC.DBF  CARAC  TLVCARAC.NDX  str(EMPRESA)+APARTADO
//   4     TLVDATOS.DBF  DATOS  TLVDATOS.NDX  str(EMPRESA)+APARTADO
//
// CARAC and DATOS rows belong to a declarant (EMPRESA, 1-998) and a record type (APARTADO, two
// characters); their key is the number right-aligned in three characters and the type: "  7B ".
// DATOS amounts are reached by slot: slot k is field k + 2, N(kAmountWidth, 2), wide enough for
// every amount the program can produce (sign, eleven integer digits, two decimals).
#pragma once
#include <string>
#include <vector>

#include "runtime/table/dbf.h"

namespace tlv::model {

inline constexpr int kAmountSlots = 70;
inline constexpr int kAmountWidth = 15;
inline constexpr int kCaracTextWidth = 100;
inline constexpr int kTextoKeyWidth = 4;
inline constexpr int kTextoTextWidth = 78;

struct TableDef {
    int area;
    const char* file;     // DOS name of the table
    const char* alias;
    const char* index;    // DOS name of the index file
    const char* key;      // key expression
    const char* tmpl;     // shipped empty template (nullptr for TLVTEXTO, shipped with its content)
};

inline constexpr TableDef kTexto{1, "TLVTEXTO.DBF", "TEXTO", "TLVTEXTO.NDX", "CLAVE", nullptr};
inline constexpr TableDef kEmpre{2, "TLVEMPRE.DBF", "EMPRE", "TLVEMPRE.NDX", "NUMERO", "TLVEMPRE.RES"};
inline constexpr TableDef kCarac{3, "TLVCARAC.DBF", "CARAC", "TLVCARAC.NDX", "str(EMPRESA)+APARTADO", "TLVCARAC.RES"};
inline constexpr TableDef kDatos{4, "TLVDATOS.DBF", "DATOS", "TLVDATOS.NDX", "str(EMPRESA)+APARTADO", "TLVDATOS.RES"};
inline constexpr TableDef kTables[4] = {kTexto, kEmpre, kCarac, kDatos};

std::vector<table::FieldDef> texto_fields();
std::vector<table::FieldDef> empre_fields();
std::vector<table::FieldDef> carac_fields();
std::vector<table::FieldDef> datos_fields();
std::vector<table::FieldDef> fields_of(const TableDef& t);

// The 5-character key of a declarant's record type: "  7" + "B ".
std::string key5(int empresa, const std::string& apartado);

}  // namespace tlv::model
