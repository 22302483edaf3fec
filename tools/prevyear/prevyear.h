// A previous-year installation (the 2018 release's directory) written with our own DBF writer, for
// tests of the import and for trying the import by hand.
//
// The 2018 layouts:
//   TLVEMPRE.DBF  the declarant fields under the same names as this year's (order and widths of
//                 the 2018 release, which keeps its own field order: the import copies by name)
//   TLVCARAC.DBF  EMPRESA N3, APARTADO C2, TEXTO C80
//   TLVDATOS.DBF  EMPRESA N3, APARTADO C2, then kAmountFields amounts N(13,2) named VALOR01...:
//                 value i of a row is its field i + 2 (the names differ from this year's, as
//                 nothing but the position gives an amount its meaning)
//   TLVMEMOR.MEM  the settings file, when the installation has settings
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/memfile/memfile.h"
#include "runtime/table/dbf.h"

namespace tlv::prevyear {

inline constexpr int kAmountFields = 70;
inline constexpr int kCaracTextWidth = 80;

std::vector<table::FieldDef> empre_fields();
std::vector<table::FieldDef> carac_fields();
std::vector<table::FieldDef> datos_fields();

struct EmpreRow {
    int numero = 0;
    long perini = 0, perfin = 0;                 // Julian day numbers, 0 = empty
    std::map<std::string, std::string> texts;    // character fields by name (NOMBRE, ESTADO ...)
    bool deleted = false;
};

struct CaracRow {
    int empresa = 0;
    std::string apartado;
    std::string texto;
    bool deleted = false;
};

struct DatosRow {
    int empresa = 0;
    std::string apartado;
    std::vector<double> values;   // index 0 is value 1; missing values are 0
    bool deleted = false;
};

struct Installation {
    std::vector<EmpreRow> empre;
    std::vector<CaracRow> carac;
    std::vector<DatosRow> datos;
    std::optional<MemStore> settings;   // written as TLVMEMOR.MEM when present
};

// Writes the three tables (and the settings file) into host directory `dir`, created when
// missing; the rows in the order given, deleted ones flagged. False with the reason in `why`.
bool write(const std::string& dir, const Installation& inst, std::string& why);

long day(int y, int m, int d);

// A deterministic installation of `declarants` declarants numbered 1, 2, ...: every record type
// the import reads or leaves behind, with amounts given by sample_value and texts by sample_text.
// Periods cycle through a calendar year 2018, 01-07-2018..30-06-2019 and 01-03-2018..28-02-2019.
Installation sample(int declarants);
// Value i (1-based) of row r (0-based) of record type `type` of declarant n in sample().
double sample_value(int n, const std::string& type, int r, int i);
// The text of row r of a CARAC record type of declarant n in sample() (kCaracTextWidth characters).
std::string sample_text(int n, const std::string& type, int r);
// The record types sample() writes, with their row counts.
const std::vector<std::pair<std::string, int>>& sample_datos_types();
const std::vector<std::pair<std::string, int>>& sample_carac_types();

}  // namespace tlv::prevyear
