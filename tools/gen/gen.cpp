/*
 * Builds a full set of sample tables from one seed: a TEXTO table (copied or minimal), one EMPRE
 * row per declarant, and the CARAC text rows and DATOS amount rows of each declarant, then indexes
 * if asked. Rng draws the random values with its own range reduction, and make_declarant turns the
 * seed and a declarant's number into a Declarant whose rows are grouped by work phase. generate
 * picks the numbers and builds every declarant in memory before any file is touched. It then
 * writes through Writer, which buffers records and appends them in large blocks. Identity numbers
 * come from nif_letter, personal_nif and company_nif.
 */
#include "tools/gen/gen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "model/bankaccount.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "runtime/format/format.h"
#include "runtime/table/dbf.h"
#include "runtime/table/table.h"

namespace tlv::gen {

namespace {

using table::Dbf;
using Cents = long long;

// ---- randomness: SplitMix64, with our own range reduction so that every platform draws the same
// numbers (the standard distributions are not specified bit for bit) ----

class Rng {
public:
    // The whole state is one 64-bit counter, so two generators built from the same seed give the
    // same sequence.
    explicit Rng(uint64_t seed) : s_(seed) {}
    // Advances the counter by a fixed step and scrambles it with shifts and multiplies; each
    // output depends only on the seed and on how many values were drawn before it.
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    long long range(long long lo, long long hi) {
        // An empty or reversed range returns lo without drawing, so it does not advance the
        // sequence.
        if (hi <= lo) return lo;
        // Reduces by modulo over the width: for range(1, 6), next() % 6 gives 0..5 and the result
        // is 1..6.
        return lo + static_cast<long long>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Draws 0..99: chance(0) is never true, chance(100) always, and chance(30) for 30 of the 100
    // values.
    bool chance(int percent) { return range(0, 99) < percent; }
    template <class T, size_t N>
    const T& pick(const T (&a)[N]) {
        // One draw per pick, with an index from 0 to N - 1.
        return a[range(0, N - 1)];
    }
    // A share of `base` between lo and hi per mille, in cents.
    Cents part(Cents base, int lo_permille, int hi_permille) {
        // Truncates toward zero: part(6000000, 250, 550) drawing 400 gives 2400000, and a negative
        // per mille gives a negative share.
        return base * range(lo_permille, hi_permille) / 1000;
    }

private:
    uint64_t s_;
};

// Derives the seed of a separate stream from a base seed and a tag; generate uses each declarant's
// number, 1000 and 2000 as tags, so each stream can be drawn without moving the others.
uint64_t mix(uint64_t a, uint64_t b) {
    Rng r(a * 0x2545F4914F6CDD1Dull + b);
    // The first output is thrown away and the second returned.
    r.next();
    return r.next();
}

// ---- text rows and amounts ----

using namespace model;   // the record types and slot names of the record catalogue

// An amount in cents as the number a field or slot holds.
double units(Cents c) { return static_cast<double>(c) / 100.0; }

// A date typed with a two-digit year of this century.
Date dmy(int d, int m, int yy) { return Date::from_ymd(2000 + yy, m, d); }

// A text right-aligned in its field, as the screens store counts typed as text.
template <class S>
void right(Text<S>& row, Field<S> field, const std::string& v) {
    row.set_text(field, PADL(v, field.width));
}

// A row of a shape with one text field.
template <class S>
Text<S> line(Field<S> field, std::string_view v) {
    Text<S> row;
    row.set_text(field, v);
    return row;
}

// The catalogue's name of a field (for the generator's own faults).
template <class S>
std::string field_name(Field<S> f) {
    // Matches on both position and width; when no layout field matches, the position itself is
    // returned as text.
    for (const TextField& t : S::layout().fields)
        if (t.pos == f.pos && t.width == f.width) return t.name;
    return std::to_string(f.pos);
}

std::string digits(Rng& r, int n) {
    std::string s;
    // Each character is its own draw, so digits(r, 4) advances the generator four times.
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.range(0, 9));
    return s;
}

std::string two(int v) {
    char b[4];
    // Only the last two digits are kept, zero-padded: 7 gives "07" and 123 gives "23".
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

// ---- word lists (code page 850: \xA5 is N with tilde, \xE0 O acute, \xB5 A acute, \x90 E acute,
// \xD6 I acute, \xE9 U acute) ----

struct Province {
    const char* name;
    const char* code;   // two digits: postcodes and the province code of the lists
    // Index 0 is the town that make_declarant gives a 0 as the third postcode digit.
    const char* towns[4];
    // The office index drawn, 0 to 2, is also built into the administration code.
    const char* offices[3];
};

// One province is drawn per declarant; its code feeds the company number, postcode, phone prefix
// and the province fields of the lists.
const Province kProvinces[] = {
    {"MADRID", "28", {"MADRID", "ALCALA DE HENARES", "GETAFE", "MOSTOLES"}, {"CHAMARTIN", "ARGANZUELA", "GETAFE"}},
    {"BARCELONA", "08", {"BARCELONA", "SABADELL", "TERRASSA", "BADALONA"}, {"SANT GERVASI", "SABADELL", "TERRASSA"}},
    {"VALENCIA", "46", {"VALENCIA", "GANDIA", "TORRENT", "SAGUNTO"}, {"GUILLEM DE CASTRO", "GANDIA", "TORRENT"}},
    {"SEVILLA", "41", {"SEVILLA", "DOS HERMANAS", "ECIJA", "UTRERA"}, {"LA CALZADA", "DOS HERMANAS", "ECIJA"}},
    {"ZARAGOZA", "50", {"ZARAGOZA", "CALATAYUD", "TARAZONA", "CASPE"}, {"DELICIAS", "CALATAYUD", "UTEBO"}},
    {"MALAGA", "29", {"MALAGA", "MARBELLA", "ANTEQUERA", "RONDA"}, {"MALAGA-CENTRO", "MARBELLA", "ANTEQUERA"}},
    {"MURCIA", "30", {"MURCIA", "CARTAGENA", "LORCA", "MOLINA DE SEGURA"}, {"MURCIA", "CARTAGENA", "LORCA"}},
    {"A CORU\xA5" "A", "15", {"A CORU\xA5" "A", "SANTIAGO DE COMPOSTELA", "FERROL", "CARBALLO"}, {"A CORU\xA5" "A", "SANTIAGO", "FERROL"}},
    {"VALLADOLID", "47", {"VALLADOLID", "MEDINA DEL CAMPO", "LAGUNA DE DUERO", "TORDESILLAS"}, {"VALLADOLID", "MEDINA DEL CAMPO", "VALLADOLID"}},
    {"ALICANTE", "03", {"ALICANTE", "ELCHE", "BENIDORM", "ALCOY"}, {"ALICANTE", "ELCHE", "BENIDORM"}},
    {"GRANADA", "18", {"GRANADA", "MOTRIL", "LOJA", "BAZA"}, {"GRANADA", "MOTRIL", "LOJA"}},
    {"LA RIOJA", "26", {"LOGRO\xA5" "O", "CALAHORRA", "HARO", "ARNEDO"}, {"LOGRO\xA5" "O", "CALAHORRA", "HARO"}},
    {"LE\xE0N", "24", {"LE\xE0N", "PONFERRADA", "ASTORGA", "LA BA\xA5" "EZA"}, {"LE\xE0N", "PONFERRADA", "ASTORGA"}},
    {"C\xE0RDOBA", "14", {"C\xE0RDOBA", "LUCENA", "PUENTE GENIL", "MONTILLA"}, {"C\xE0RDOBA", "LUCENA", "PRIEGO"}},
};

const char* const kTrades[] = {
    "CONSTRUCCIONES", "TRANSPORTES",  "INVERSIONES",   "DISTRIBUCIONES", "TALLERES",   "COMERCIAL",
    "GESTORIA",       "INSTALACIONES", "PROMOCIONES",  "SERVICIOS",      "HOSTELERIA", "ALIMENTACION",
    "FERRETERIA",     "PANADERIA",    "CONSULTORES",   "ELECTRICIDAD",   "CARPINTERIA", "BODEGAS",
    "MUEBLES",        "TEXTIL",       "IMPRENTA",      "SUMINISTROS",    "LIMPIEZAS",  "REFORMAS",
    "AUTOMOCION",     "EXCAVACIONES", "AGRICOLA",      "CALEFACCION",    "ASESORES",   "RECAMBIOS",
};
const char* const kNames2[] = {
    "GARCIA",    "MARTINEZ",  "LOPEZ",          "SANCHEZ",   "PEREZ",     "GOMEZ",     "FERNANDEZ",
    "RUIZ",      "NU\xA5" "EZ", "MU\xA5" "OZ",  "IBA\xA5" "EZ", "DEL NORTE", "DEL SUR", "LEVANTE",
    "MEDITERRANEO", "CASTELLANA", "IBERICA",     "HERMANOS ALONSO", "LA MONTA\xA5" "A", "PE\xA5" "ALARA",
    "ESPA\xA5" "A", "DEL VALLE", "SAN ROQUE",   "EL PILAR",  "ATLANTICO", "LOS ALAMOS", "RIBERA",
    "CAMPO\xA5" "A", "VILLAVERDE", "SIERRA",    "MONTES",    "BA\xA5" "OS",
};
const char* const kFirst[] = {
    "JUAN",   "MARIA",   "JOSE",    "ANTONIO",  "CARMEN", "FRANCISCO", "ANA",    "MANUEL",
    "LAURA",  "PEDRO",   "ISABEL",  "JAVIER",   "MERCEDES", "LUIS",    "ROSA",   "MIGUEL",
    "PILAR",  "ANGEL",   "CRISTINA", "JES\xE9S", "M\xA6 JOS\x90", "RAM\xE0N", "INMACULADA", "ENRIQUE",
    "NURIA",  "ALBERTO", "BEATRIZ", "V\xD6" "CTOR", "ELENA", "FERMIN",  "SUSANA", "ROC\xD6O",
};
const char* const kSurnames[] = {
    "GARCIA",  "RODRIGUEZ", "GONZALEZ", "FERNANDEZ", "LOPEZ",  "MARTINEZ", "SANCHEZ", "PEREZ",
    "GOMEZ",   "MARTIN",    "JIMENEZ",  "RUIZ",      "HERNANDEZ", "DIAZ",  "MORENO",  "MU\xA5" "OZ",
    "ALVAREZ", "ROMERO",    "ALONSO",   "GUTIERREZ", "NAVARRO", "TORRES",  "DOMINGUEZ", "VAZQUEZ",
    "RAMOS",   "GIL",       "RAMIREZ",  "SERRANO",   "BLANCO", "MOLINA",   "CASTRO",  "ORTIZ",
    "NU\xA5" "EZ", "IBA\xA5" "EZ", "PE\xA5" "A", "CAMPO\xA5" "A", "SOL\xD6S", "GARC\xD6" "A", "MAR\xD6N", "CAST\xE0N",
};
// Repeated entries weight the draw: CL comes up three times in nine, AV twice.
const char* const kStreetTypes[] = {"CL", "CL", "CL", "AV", "AV", "PZ", "PS", "CR", "PG"};
const char* const kStreets[] = {
    "MAYOR",     "REAL",        "SAN ANTONIO",   "DE LA PAZ",      "CONSTITUCION",  "ALFONSO XIII",
    "INDUSTRIA", "GRAN VIA",    "LOS OLIVOS",    "CERVANTES",      "SAN FRANCISCO", "DEL CARMEN",
    "CASTILLA",  "ESPA\xA5" "A", "DE LA MONTA\xA5" "A", "JUAN CARLOS I", "DE LA ESTACION", "LAS ERAS",
    "DEL MAR",   "RAMON Y CAJAL", "SANTA ANA",   "PINTOR GOYA",    "DE LOS MOLINOS", "CAMINO VIEJO",
    "EL OLIVAR", "PRINCIPE DE ASTURIAS", "NUEVA", "LA CRUZ",       "DE ARAG\xE0N",  "VIRGEN DEL ROC\xD6O",
};
struct Activity {
    const char* cnae;
    const char* text;
};
// The first activity drawn is the declarant's main code in EMPRE and the first activity row.
const Activity kActivities[] = {
    {"4121", "CONSTRUCCION DE EDIFICIOS RESIDENCIALES"},
    {"4941", "TRANSPORTE DE MERCANC\xD6" "AS POR CARRETERA"},
    {"5610", "RESTAURANTES Y PUESTOS DE COMIDAS"},
    {"4711", "COMERCIO AL POR MENOR EN ESTABLECIMIENTOS NO ESPEC."},
    {"6920", "ACTIVIDADES DE CONTABILIDAD Y ASESOR\xD6" "A FISCAL"},
    {"4321", "INSTALACIONES EL\x90" "CTRICAS"},
    {"1071", "FABRICACION DE PAN Y PRODUCTOS DE PANADER\xD6" "A"},
    {"4332", "INSTALACION DE CARPINTER\xD6" "A"},
    {"6820", "ALQUILER DE BIENES INMOBILIARIOS POR CUENTA PROPIA"},
    {"4520", "MANTENIMIENTO Y REPARACION DE VEH\xD6" "CULOS"},
    {"0111", "CULTIVO DE CEREALES, LEGUMINOSAS Y SEMILLAS"},
    {"1102", "ELABORACION DE VINOS"},
    {"3109", "FABRICACION DE OTROS MUEBLES"},
    {"4673", "COMERCIO AL POR MAYOR DE MADERA Y MATERIALES"},
    {"8121", "LIMPIEZA GENERAL DE EDIFICIOS"},
    {"7112", "SERVICIOS T\x90" "CNICOS DE INGENIER\xD6" "A"},
    {"4322", "FONTANER\xD6" "A, CALEFACCION Y AIRE ACONDICIONADO"},
    {"4690", "COMERCIO AL POR MAYOR NO ESPECIALIZADO"},
};
const char* const kNewspapers[] = {"DIARIO PROVINC.", "LA GACETA", "EL HERALDO", "LA VOZ", "EL CORREO", "DIARIO REGIONAL"};
const char* const kNotaries[] = {"GARCIA PEREZ", "LOPEZ RUIZ", "MARTIN ALONSO", "NU\xA5" "EZ SERRANO", "SANZ MOLINA", "DIAZ CASTRO"};

// ---- identity numbers ----

// The company-number control digit: digits in even places added, digits in odd places doubled
// and their digits added; the control is what takes the sum to a multiple of ten.
char company_control(long seven) {
    // The %07ld of seven % 10000000 gives seven digit characters for a non-negative number.
    char d[24];
    std::snprintf(d, sizeof d, "%07ld", seven % 10000000);
    int sum = 0;
    // Worked for 2800000: digits 2,8,0,0,0,0,0; index 0 doubles to 4, index 1 adds 8, the rest add
    // nothing, sum 12, control (10 - 2) % 10 = 8.
    for (int i = 0; i < 7; ++i) {
        int v = d[i] - '0';
        if (i % 2 == 0) {
            v *= 2;
            // A doubled digit of 10 or more adds its two digits: 7 doubles to 14, which adds 1 + 4
            // = 5.
            sum += v / 10 + v % 10;
        } else {
            sum += v;
        }
    }
    // The outer % 10 turns a sum already at a multiple of ten into control 0 instead of 10.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Each draw is a statement of its own, so that every compiler draws in the same order (the order
// of the operands of one expression is left to the compiler); the order is the one the files
// have always been made in.

// "SURNAME SURNAME, FIRST", cut to the width.
std::string person_name(Rng& r, size_t width) {
    // Draws the first name, the second surname, then the first surname; changing this order
    // changes every later value for the same seed.
    const char* first = r.pick(kFirst);
    const char* surname2 = r.pick(kSurnames);
    const char* surname1 = r.pick(kSurnames);
    std::string s = std::string(surname1) + " " + surname2 + ", " + first;
    // Cut at the byte width, so a long name can lose part or all of the first name.
    if (s.size() > width) s.resize(width);
    return s;
}

// "TRADE NAME": a firm's name.
std::string firm_name(Rng& r) {
    // The name list is drawn before the trade, although the trade comes first in the text.
    const char* name = r.pick(kNames2);
    const char* trade = r.pick(kTrades);
    return std::string(trade) + " " + name;
}

// A date of this century with day, month and two-digit year drawn between the bounds given.
Date draw_date(Rng& r, int day_hi, int month_lo, int month_hi, int yy_lo, int yy_hi) {
    // Drawn in the order year, month, day; both callers ask for days up to 28, so every month
    // holds the date.
    int yy = static_cast<int>(r.range(yy_lo, yy_hi));
    int m = static_cast<int>(r.range(month_lo, month_hi));
    int d = static_cast<int>(r.range(1, day_hi));
    return dmy(d, m, yy);
}

// ---- the rows of one declarant ----

enum Phase { kIdent, kAccounts1, kTaxData, kEquity, kAccounts2, kFinish, kPhases };

struct Row {
    bool datos;               // DATOS (amounts) or CARAC (text)
    std::string type;         // APARTADO
    std::string text;         // CARAC
    // Holds kAmountSlots amounts for an amount row and stays empty for a text row.
    std::vector<Cents> cents; // DATOS slots, in cents (index 0 is slot 1)
    // Written with '*' in the record's first byte, the table's deletion mark.
    bool deleted = false;
    // 1-based: slot(1) is cents[0].
    Cents& slot(int k) { return cents[static_cast<size_t>(k) - 1]; }
};

struct Declarant {
    // The declarant's number, written as the first field of its EMPRE, CARAC and DATOS rows.
    int number = 0;
    // Replaced in make_declarant by a generator seeded from mix(seed, number).
    Rng rng{0};
    // EMPRE
    std::string nombre, nif, deleg, admin, codigadm, periodo, cnae, codigvia, nombrvia, numervia, escalvia,
        pisovia, puertvia, telefono, codigpos, munic, provi, tomo, folio, hoja, estado, cuenta, memoria;
    // Julian day numbers of the period's first and last days, from table::jd_from_ymd.
    long perini = 0, perfin = 0;
    // One list per phase, in the order rows are added; generate writes them in that same order.
    std::vector<Row> rows[kPhases];
    // The first number a text field refused (the generator's own fault); generate() reports it.
    std::string fault;

    template <class R>
    Row& datos(Phase p, bool deleted = false) {
        // Appends a blank amount row of type R with every slot at zero; the returned reference
        // holds only until the next row is added to that phase, since push_back may move the
        // vector.
        rows[p].push_back(Row{true, R::code, {}, std::vector<Cents>(model::kAmountSlots, 0), deleted});
        return rows[p].back();
    }
    // A text row, of the record type its shape belongs to.
    template <class S>
    void carac(Phase p, const Text<S>& row, bool deleted = false) {
        // Stores the whole text of the row and the record type code of the shape S.
        rows[p].push_back(Row{false, code_of<S>(), row.str(), {}, deleted});
    }
    // A number into a text field; one the field cannot hold is remembered.
    template <class S>
    void num(Text<S>& row, Field<S> field, double v) {
        // Only the first refusal is kept; generate stops on it before any file is written.
        if (!row.set_num(field, v) && fault.empty())
            fault = std::string(code_of<S>()) + " " + field_name(field) + " cannot hold " + std::to_string(v);
    }
    // A number in hundredths: an amount in cents, or a percentage to two decimals.
    template <class S>
    void hundredths(Text<S>& row, Field<S> field, Cents v) {
        // 12345 cents are written as 123.45, and a percentage of 4550 hundredths as 45.50.
        num(row, field, units(v));
    }
};

// Profit and loss lines of one year (50) and the result.
struct Year {
    // 1-based, as the slots of the balance-sheet and profit-and-loss rows.
    Cents resu[PE_PROFIT + 1] = {};
    // Index 0 is unused; each array covers slots 1..N of its row, so these can be copied slot for
    // slot.
    Cents acti[B_ASSETS + 1] = {};
    Cents pasi[B_LIABILITIES + 1] = {};
    Cents dist[PE_DISTRIBUTION + 1] = {};
    Cents result() const {
        Cents s = 0;
        // Lines that were never drawn stay zero and add nothing.
        for (int i = 1; i <= PE_PROFIT; ++i) s += resu[i];
        return s;
    }
};

void make_pl(Rng& r, Cents turnover, int tax_rate, Year& y) {
    Cents t = turnover;
    y.resu[1] = t;
    y.resu[2] = r.chance(40) ? r.part(t, -30, 30) : 0;
    y.resu[3] = r.chance(10) ? r.part(t, 0, 20) : 0;
    y.resu[4] = -r.part(t, 250, 550);
    y.resu[5] = r.chance(40) ? -r.part(t, 0, 100) : 0;
    y.resu[6] = r.chance(25) ? -r.part(t, 0, 50) : 0;
    y.resu[9] = r.chance(5) ? -r.part(t, 0, 10) : 0;
    y.resu[10] = r.chance(30) ? r.part(t, 0, 20) : 0;
    y.resu[12] = r.chance(10) ? r.part(t, 0, 10) : 0;
    y.resu[13] = -r.part(t, 100, 280);
    // resu[13] is already negative, so this line is 28 to 33 hundredths of it and negative too:
    // -100000 with 30 gives -30000.
    y.resu[14] = y.resu[13] * r.range(28, 33) / 100;
    y.resu[15] = r.chance(10) ? -r.part(t, 0, 10) : 0;
    y.resu[20] = -r.part(t, 40, 140);
    y.resu[21] = -r.part(t, 10, 50);
    y.resu[22] = r.chance(10) ? r.part(t, 0, 5) : 0;
    y.resu[24] = r.chance(8) ? -r.part(t, 0, 10) : 0;
    y.resu[26] = r.chance(8) ? r.part(t, -10, 15) : 0;
    y.resu[28] = r.chance(30) ? r.part(t, -5, 5) : 0;
    y.resu[29] = r.chance(40) ? r.part(t, 0, 5) : 0;
    y.resu[31] = r.chance(10) ? r.part(t, 0, 5) : 0;
    y.resu[34] = r.chance(70) ? -r.part(t, 0, 25) : 0;
    y.resu[38] = r.chance(5) ? r.part(t, -3, 3) : 0;
    y.resu[41] = r.chance(5) ? r.part(t, -5, 5) : 0;
    Cents before_tax = 0;
    for (int i = 1; i <= 49; ++i) before_tax += y.resu[i];
    // Income tax: the rate on a positive result, rounded to the cent.
    y.resu[50] = before_tax > 0 ? -((before_tax * tax_rate + 50) / 100) : 0;
}

// Fills a balance sheet for the year, balanced to the cent: cash takes up the difference, and
// short-term bank debt grows when the difference would leave cash below a working minimum.
void make_balance(Rng& r, Cents t, Cents capital, bool sa, Cents prev_results, Year& y) {
    // Draws assets and liabilities as shares of the year's turnover; capital, reserve, previous
    // results and the year's result come from the arguments and from y, so make_pl must already
    // have filled y.
    Cents* a = y.acti;
    Cents* p = y.pasi;
    a[1] = r.chance(50) ? r.part(t, 0, 30) : 0;
    a[2] = r.chance(20) ? r.part(t, 0, 10) : 0;
    a[3] = r.part(t, 50, 400);
    a[4] = r.chance(15) ? r.part(t, 0, 100) : 0;
    a[5] = r.chance(8) ? r.part(t, 0, 60) : 0;
    a[7] = r.chance(30) ? r.part(t, 0, 20) : 0;
    a[9] = r.chance(20) ? r.part(t, 0, 5) : 0;
    a[11] = r.chance(70) ? r.part(t, 0, 200) : 0;
    a[13] = r.part(t, 50, 250);
    a[15] = r.chance(50) ? r.part(t, 0, 30) : 0;
    a[16] = r.chance(5) ? r.part(t, 0, 30) : 0;
    a[18] = r.chance(30) ? r.part(t, 0, 50) : 0;
    a[20] = r.chance(30) ? r.part(t, 0, 3) : 0;

    p[1] = capital;
    // Only for an S.A., on a 30 % chance: minus 25 to 75 % of the capital.
    p[2] = sa && r.chance(30) ? -(capital * r.range(25, 75) / 100) : 0;
    p[3] = r.chance(10) ? r.part(t, 0, 20) : 0;
    p[4] = r.chance(15) ? r.part(t, 0, 5) : 0;
    p[5] = capital * r.range(5, 20) / 100;   // legal reserve, up to a fifth of the capital
    p[6] = r.chance(70) ? r.part(t, 0, 120) : 0;
    p[7] = r.chance(5) ? -r.part(t, 0, 10) : 0;
    p[8] = prev_results;
    // Reads the result make_pl left in y; a year never filled gives zero here.
    p[B_LIAB_RESULT] = y.result();
    p[11] = r.chance(5) ? -r.part(t, 0, 10) : 0;
    p[13] = r.chance(10) ? r.part(t, 0, 30) : 0;
    p[14] = r.chance(5) ? r.part(t, 0, 10) : 0;
    p[15] = r.chance(50) ? r.part(t, 0, 200) : 0;
    p[16] = r.chance(30) ? r.part(t, 0, 30) : 0;
    p[17] = r.chance(20) ? r.part(t, 0, 50) : 0;
    p[19] = r.chance(5) ? r.part(t, 0, 5) : 0;
    p[24] = r.chance(50) ? r.part(t, 0, 100) : 0;
    p[25] = r.chance(30) ? r.part(t, 0, 10) : 0;
    p[26] = r.chance(30) ? r.part(t, 0, 30) : 0;
    p[29] = r.part(t, 50, 200);
    p[30] = r.part(t, 10, 60);
    p[31] = r.chance(10) ? r.part(t, 0, 3) : 0;

    Cents liabilities = 0, assets = 0;
    // Liabilities are summed over slots 1..32 and assets over 1..20; slot 21 is left out because
    // it receives the cash below.
    for (int i = 1; i <= 32; ++i) liabilities += p[i];
    for (int i = 1; i <= 20; ++i) assets += a[i];
    Cents cash = liabilities - assets;
    Cents minimum = r.part(t, 5, 40);
    // Liabilities 1000 and assets 1200 give cash -200; with a minimum of 50, p[24] grows by 250
    // and cash becomes 50, so liabilities of 1250 match assets of 1250.
    if (cash < minimum) {
        p[24] += minimum - cash;
        cash = minimum;
    }
    a[21] = cash;
}

// The proposed distribution: the result to the legal reserve, voluntary reserves and dividends,
// or a loss to the results of previous years; line 12 is what remains of the base.
void make_distribution(Rng& r, Cents capital, Year& y) {
    // Reads y.pasi[5], so make_balance must have run on y first.
    Cents res = y.result();
    y.dist[1] = res;
    if (res > 0) {
        Cents room = capital / 5 - y.pasi[5];
        y.dist[4] = std::max<Cents>(0, std::min<Cents>(res / 10, room));
        Cents rest = res - y.dist[4];
        // dist[8] takes 40 to 100 % of the rest, and dist[11], on a 40 % chance, what dist[8]
        // left.
        y.dist[8] = rest * r.range(40, 100) / 100;
        y.dist[11] = r.chance(40) ? (rest - y.dist[8]) : 0;
    } else if (res < 0) {
        y.dist[10] = res;
    }
    Cents applied = 0;
    for (int i = 4; i <= 11; ++i) applied += y.dist[i];
    y.dist[12] = y.dist[1] + y.dist[2] + y.dist[3] - applied;
}

void put_year(Row& row, const Year& y) {
    for (int i = 1; i <= PE_PROFIT; ++i) row.slot(i) = y.resu[i];
    for (int i = 1; i <= PE_DISTRIBUTION; ++i) row.slot(PE_DIST_FIRST + i - 1) = y.dist[i];
}

// A few amounts scattered over slots lo..hi.
void sprinkle(Rng& r, Row& row, int lo, int hi, int count, Cents scale) {
    // Slots are 1-based; two draws can land on the same slot, the later amount replacing the
    // earlier; each amount is 1 to 80 per mille of scale.
    for (int i = 0; i < count; ++i) row.cents[r.range(lo, hi) - 1] = r.part(scale, 1, 80);
}

// Builds every value of one declarant from the seed and its number alone, so a number yields the
// same data whichever other numbers are generated. All values come from one generator in a fixed
// order, so adding or moving a draw changes every later value of that declarant.
Declarant make_declarant(uint64_t seed, int number) {
    Declarant d;
    d.number = number;
    d.rng = Rng(mix(seed, static_cast<uint64_t>(number)));
    Rng& r = d.rng;

    // ---- profile ----
    int regime = 0;
    // Regime odds in 100: 6 cooperative (4), 4 transparency (3), 2 partially exempt (2), 1 regime
    // 8, and the other 87 regime 0.
    int k = static_cast<int>(r.range(0, 99));
    if (k < 6) regime = 4;          // cooperative
    else if (k < 10) regime = 3;    // transparency / joint venture
    else if (k < 12) regime = 2;    // partially exempt
    else if (k < 13) regime = 8;
    // Only a regime-0 company can be an S.A.
    bool sa = regime == 0 && r.chance(20);
    bool group = r.chance(10);
    bool merger = r.chance(3);
    bool joint = r.chance(5);
    bool small_co = r.chance(70);
    // A new entity is never a small company.
    bool new_entity = !small_co && r.chance(10);
    bool barely_started = r.chance(3);   // created, identification typed, nothing else yet
    // A cooperative pays 20 even when new; otherwise a new entity pays 15 and any other company
    // 25.
    int tax_rate = regime == 4 ? 20 : new_entity ? 15 : 25;
    // Turnover from 60,000.00 to about 40,000,000.00, most companies small.
    Cents turnover = 6000000;
    // Each of 0 to 9 steps multiplies the turnover by 1.40 to 2.20, truncated to the cent.
    for (int steps = static_cast<int>(r.range(0, 9)); steps > 0; --steps) turnover = turnover * r.range(140, 220) / 100;
    // Replaces the last two digits with a draw of 0..99: 12345678 becomes 12345600 plus the draw.
    turnover = turnover / 100 * 100 + r.range(0, 99);

    // ---- EMPRE ----
    const Province& pv = r.pick(kProvinces);
    // chance(15) is drawn only for a plain limited company, so how many values this line draws
    // depends on the regime.
    const char* suffix = regime == 4 ? " S.COOP." : regime == 3 ? " U.T.E." : sa ? " S.A." : r.chance(15) ? " S.L.U." : " S.L.";
    d.nombre = firm_name(r) + suffix;
    // Cuts the firm part so that the whole is 35 characters and keeps the suffix: with " S.L." (5
    // characters) the first 30 characters stay.
    if (d.nombre.size() > 35) d.nombre = d.nombre.substr(0, 35 - std::strlen(suffix)) + suffix;
    char letter = regime == 4 ? 'F' : regime == 3 ? 'U' : sa ? 'A' : 'B';
    // Province code times 100000 plus 0..99999 gives seven digits headed by the province: "28"
    // gives 2800000..2899999, and "03" gives 300000..399999, printed as 0300000..0399999.
    d.nif = company_nif(letter, static_cast<long>(std::stol(pv.code) * 100000 + r.range(0, 99999)));
    d.deleg = pv.name;
    int office = static_cast<int>(r.range(0, 2));
    d.admin = pv.offices[office];
    // Province code, a 6, then the office as tens plus a drawn digit: province 28, office 2, digit
    // 7 gives "28627".
    d.codigadm = std::string(pv.code) + "6" + two(office * 10 + static_cast<int>(r.range(0, 9)));
    int kind = static_cast<int>(r.range(0, 99));
    // 85 in 100 take calendar 2019 (period 1), 8 take twelve months from the first of a month
    // February..December (2), and the other 7 run from day 1..28 of February..November to 31
    // December (3).
    if (kind < 85) {
        d.periodo = "1";
        d.perini = table::jd_from_ymd(2019, 1, 1);
        d.perfin = table::jd_from_ymd(2019, 12, 31);
    } else if (kind < 93) {
        d.periodo = "2";
        int m = static_cast<int>(r.range(2, 12));
        d.perini = table::jd_from_ymd(2019, m, 1);
        // The day before the same date a year on: a start of 1 March 2019 ends on 29 February
        // 2020.
        d.perfin = table::jd_from_ymd(2020, m, 1) - 1;
    } else {
        d.periodo = "3";
        int day = static_cast<int>(r.range(1, 28));
        // The day is drawn in the statement before, so the month is the second draw.
        d.perini = table::jd_from_ymd(2019, static_cast<int>(r.range(2, 11)), day);
        d.perfin = table::jd_from_ymd(2019, 12, 31);
    }
    const Activity& act = r.pick(kActivities);
    d.cnae = act.cnae;
    d.codigvia = r.pick(kStreetTypes);
    d.nombrvia = r.pick(kStreets);
    d.numervia = std::to_string(r.range(1, 180));
    d.escalvia = r.chance(10) ? std::string(1, static_cast<char>('A' + r.range(0, 2))) : "";
    d.pisovia = r.chance(40) ? std::to_string(r.range(1, 9)) : "";
    d.puertvia = !d.pisovia.empty() ? std::string(1, static_cast<char>('A' + r.range(0, 3))) : "";
    // Nine digits: 9, the first digit of the province code, then seven drawn ones.
    d.telefono = "9" + std::string(pv.code).substr(0, 1) + digits(r, 7);
    int town = static_cast<int>(r.range(0, 3));
    d.munic = pv.towns[town];
    std::string street_part = two(static_cast<int>(r.range(1, 80)));
    // Five characters: province code, 0 for town index 0 (with no draw) or 1..8 otherwise, then
    // 01..80; 46 + 3 + 07 gives 46307.
    d.codigpos = std::string(pv.code) + (town == 0 ? "0" : std::to_string(r.range(1, 8))) + street_part;
    d.provi = pv.name;
    d.tomo = std::to_string(r.range(100, 45000));
    d.folio = std::to_string(r.range(1, 220));
    d.hoja = std::string(1, pv.name[0]) + "-" + digits(r, 5);
    // Ten equally likely entries: blank three times, "L " twice, "- " three times and "+ " twice.
    static const char* const kEstado[] = {"  ", "  ", "  ", "L ", "L ", "- ", "- ", "- ", "+ ", "+ "};
    // A barely started declarant keeps a blank status without drawing.
    d.estado = barely_started ? "  " : r.pick(kEstado);
    bool finished = d.estado == "- " || d.estado == "+ ";
    // Only a finished declarant can have its accounts marked, on 80 in 100; of those, 60 in 100
    // get "+ ".
    d.cuenta = finished && r.chance(80) ? (r.chance(60) ? "+ " : "- ") : "  ";
    // The memory status repeats the accounts status.
    d.memoria = d.cuenta != "  " ? d.cuenta : "  ";

    // ---- identification: I2 activities, I3 characteristics, I4 officers ----
    int nact = barely_started ? 1 : static_cast<int>(r.range(1, 3));
    for (int i = 0; i < nact; ++i) {
        const Activity& a = i == 0 ? act : r.pick(kActivities);
        Text<I2> l;
        l.set_text(I2::description, a.text);
        l.set_text(I2::activity_code, a.cnae);
        d.carac(kIdent, l);
    }
    int officers = static_cast<int>(r.range(1, 5));
    // Possible only with more than one officer; it adds the cause rows below and leaves the last
    // counted officer unsigned.
    bool not_all_sign = officers > 1 && r.chance(10);
    {
        Text<I3First> l;
        l.set_text(I3First::regime, std::string(1, static_cast<char>('0' + regime)));
        auto flag = [&l](int n, const char* v) { l.set_text(I3First::flag(n), v); };
        if (group) flag(2, "+");
        if (joint) flag(3, "+");
        if (small_co) flag(4, "+");
        if (r.chance(30)) flag(6, "+");
        if (r.chance(3)) flag(8, "1");
        if (merger) flag(15, "+");
        if (r.chance(5)) flag(16, "+");
        if (new_entity) flag(22, "1");
        if (r.chance(10)) flag(19, "+");
        // One permanent employee per 60,000.00 of turnover plus 0..4, at most 900: a turnover of
        // 30,000,000.00 gives 500 to 504.
        int fixed_staff = static_cast<int>(std::min<Cents>(900, turnover / 6000000 + r.range(0, 4)));
        right(l, I3First::staff(1), std::to_string(fixed_staff));
        // The second figure moves up to 2 either way from the first but never goes below zero.
        right(l, I3First::staff(2), std::to_string(std::max(0, fixed_staff + static_cast<int>(r.range(-2, 2)))));
        // A half figure such as "3.5", or blank.
        right(l, I3First::staff(3), r.chance(40) ? std::to_string(r.range(1, 6)) + ".5" : "");
        right(l, I3First::staff(4), r.chance(40) ? std::to_string(r.range(1, 6)) : "");
        l.set_text(I3First::sheets, "8");
        if (regime == 4) {
            static const int kRates[] = {20, 25, 30, 35};
            d.num(l, I3First::coop_rate, r.pick(kRates));
            l.set_text(I3First::type, std::to_string(r.range(1, 3)));
        } else if (regime == 3) {
            static const char* const kTypes[] = {"1", "3", "3", "4", "5", "6"};
            l.set_text(I3First::type, r.pick(kTypes));
        }
        l.set_date(I3First::drawn_up, dmy(static_cast<int>(r.range(1, 28)), 3, 20));
        d.carac(kIdent, l);
        Text<I3Staff> s;
        for (int i = 5; i <= 14; ++i) right(s, I3Staff::staff(i), r.chance(60) ? std::to_string(r.range(0, 12)) : "");
        d.carac(kIdent, s);
        if (not_all_sign) {
            d.carac(kIdent, line(I3Cause::cause, "EL ADMINISTRADOR NO FIRMA POR ENCONTRARSE AUSENTE"));
            if (r.chance(50))
                d.carac(kIdent, line(I3Cause::cause, "EN EL MOMENTO DE LA FORMULACION DE LAS CUENTAS"));
        }
        // A deleted cause row, as if its text had been replaced.
        if (r.chance(2)) d.carac(kIdent, line(I3Cause::cause, "TEXTO ANTERIOR SUSTITUIDO"), true);
    }
    // Officers: two rows each; a removed officer left as two deleted rows at the end of the list.
    int extra = r.chance(3) ? 1 : 0;
    for (int i = 0; i < officers + extra; ++i) {
        bool person = r.chance(85);
        std::string nif = person ? personal_nif(static_cast<long>(r.range(1000000, 79999999)))
                                 : company_nif('B', static_cast<long>(r.range(0, 9999999)));
        std::string name = person ? person_name(r, 35) : firm_name(r) + " S.L.";
        // A single officer gets code 1; with several the first gets 5, the last 7 and any other
        // index 8; a 5 % chance then turns any of them into 9, which leaves the term blank.
        char code = officers == 1 ? '1' : i == 0 ? '5' : (i == officers - 1 ? '7' : '8');
        if (r.chance(5)) code = '9';
        Text<I4Officer> o;
        o.set_text(I4Officer::nif, nif);
        o.set_text(I4Officer::name, name);
        o.set_text(I4Officer::person, person ? "F" : "J");
        o.set_text(I4Officer::office, std::string(1, code));
        // Only the first officer signs the tax return and takes P; an officer coded 7 signs the
        // certificate and takes S.
        o.set_text(I4Officer::signs_tax, i == 0 ? "+" : "");
        o.set_text(I4Officer::signs_cert, i == 0 || code == '7' ? "+" : "");
        o.set_text(I4Officer::meeting, i == 0 ? "P" : code == '7' ? "S" : "");
        // When not all sign, the last counted officer leaves the accounts unsigned.
        o.set_text(I4Officer::signs_accounts, not_all_sign && i == officers - 1 ? "" : "+");
        Text<I4Office> data;
        data.set_date(I4Office::appointed, draw_date(r, 28, 1, 12, 5, 19));
        right(data, I4Office::term, code == '9' ? "" : "5");
        data.set_text(I4Office::notary, r.pick(kNotaries));
        data.set_text(I4Office::province, pv.code);
        data.set_text(I4Office::address, r.pick(kStreets));
        // The extra officer, at index officers, is written as two deleted rows.
        bool gone = i >= officers;
        d.carac(kIdent, o, gone);
        d.carac(kIdent, data, gone);
    }

    // A barely started declarant has only EMPRE and identification rows: no accounts, tax data,
    // equity or final data.
    if (barely_started) return d;

    // ---- balance sheet and profit and loss ----
    Year cur, prev;
    static const Cents kCapitals[] = {300000, 300506, 301000, 601012, 1202024, 6010121, 6000000};
    // An S.A. takes 1 to 10 times a fixed base; any other company picks from the list.
    Cents capital = sa ? 6010121 * r.range(1, 10) : r.pick(kCapitals);
    // The previous year's turnover is 75 to 125 % of this year's.
    Cents t_prev = turnover * r.range(75, 125) / 100;
    // This order is both the draw order and a dependency: make_balance reads each year's result
    // from make_pl, and make_distribution reads the reserve that make_balance set.
    make_pl(r, turnover, tax_rate, cur);
    make_pl(r, t_prev, tax_rate, prev);
    Cents prev_results = r.chance(25) ? -r.part(t_prev, 0, 100) : 0;
    make_balance(r, t_prev, capital, sa, prev_results, prev);
    // The current balance carries the previous results plus the previous year's result only when
    // that year made a loss.
    make_balance(r, turnover, capital, sa, prev_results + (prev.result() < 0 ? prev.result() : 0), cur);
    make_distribution(r, capital, cur);
    make_distribution(r, capital, prev);
    {
        // Four balance rows in fixed order: current assets, current liabilities, previous assets,
        // previous liabilities; then the current and previous profit-and-loss rows.
        Row& b1 = d.datos<B>(kAccounts1);
        for (int i = 1; i <= B_ASSETS; ++i) b1.slot(i) = cur.acti[i];
        Row& b2 = d.datos<B>(kAccounts1);
        for (int i = 1; i <= B_LIABILITIES; ++i) b2.slot(i) = cur.pasi[i];
        Row& b3 = d.datos<B>(kAccounts1);
        for (int i = 1; i <= B_ASSETS; ++i) b3.slot(i) = prev.acti[i];
        Row& b4 = d.datos<B>(kAccounts1);
        for (int i = 1; i <= B_LIABILITIES; ++i) b4.slot(i) = prev.pasi[i];
        put_year(d.datos<PE>(kAccounts1), cur);
        put_year(d.datos<PE>(kAccounts1), prev);
    }

    // ---- capital holders, related operations, partners, group and merger data ----
    int holders = static_cast<int>(r.range(1, 3));
    for (int list = 0; list < 2; ++list) {
        // On list 1 only, a 2 % chance adds a holder beyond the count, written as deleted.
        int n = holders + (list == 1 && r.chance(2) ? 1 : 0);
        Cents left = 10000;   // percentage in hundredths
        for (int i = 0; i < n; ++i) {
            bool person = r.chance(70);
            // Every counted holder but the last takes 10.00 to 60.00 %, capped by what is left,
            // and the last takes the remainder, so the list sums to 100.00 %: draws of 4500 and
            // 4000 leave 1500 for a third. An extra holder comes after left reached 0 and gets 0.
            long long pct = i == holders - 1 ? left : std::min<long long>(left, r.range(1000, 6000));
            left -= pct;
            std::string nif = person ? personal_nif(static_cast<long>(r.range(1000000, 79999999)))
                                     : company_nif('B', static_cast<long>(r.range(0, 9999999)));
            std::string name = person ? person_name(r, 35) : firm_name(r) + " S.L.";
            // A generic lambda over the row shape that fills the fields P1 and P2 share; the
            // amount is capital × pct / 10000.
            auto holding = [&]<class S>(Text<S> l) {
                l.set_text(S::nif, nif);
                l.set_text(S::name, name);
                l.set_text(S::province, pv.code);
                d.hundredths(l, S::amount, capital * pct / 10000);
                d.hundredths(l, S::percent, pct);
                return l;
            };
            if (list == 0) {
                Text<P2> l = holding(Text<P2>());
                l.set_text(P2::person, person ? "F" : "J");
                if (i == 0) {
                    // Only the first P2 row holds the list percentages, 100.00 and 0.00.
                    d.hundredths(l, P2::list_pct1, 10000);
                    d.hundredths(l, P2::list_pct2, 0);
                }
                d.carac(kTaxData, l, i >= holders);
            } else {
                d.carac(kTaxData, holding(Text<P1>()), i >= holders);
            }
        }
    }
    if (r.chance(30)) {
        int n = static_cast<int>(r.range(1, 3));
        for (int i = 0; i < n; ++i) {
            static const char* const kOps[] = {"1 ", "2 ", "3 ", "5 ", "8 ", "10", "12"};
            Text<VI> l;
            l.set_text(VI::id, company_nif('B', static_cast<long>(r.range(0, 9999999))));
            l.set_text(VI::name, firm_name(r));
            l.set_text(VI::province, pv.code);
            d.hundredths(l, VI::amount, r.part(turnover, 5, 80));
            l.set_text(VI::person, "J");
            // A link letter from A to L.
            l.set_text(VI::link, std::string(1, static_cast<char>('A' + r.range(0, 11))));
            l.set_text(VI::operation, r.pick(kOps));
            l.set_text(VI::direction, r.chance(50) ? "I" : "P");
            l.set_text(VI::method, std::to_string(r.range(1, 5)) + "A");
            d.carac(kTaxData, l);
        }
    }
    // The current result with the tax line taken back out, floored at zero; it is split among the
    // venture partners below.
    Cents base = std::max<Cents>(0, cur.result() - cur.resu[50]);
    if (regime == 3) {
        int n = static_cast<int>(r.range(2, 5));
        // In ten-thousandths of a percent: 1000000 is 100.0000 %.
        long long left = 1000000;   // ten-thousandths
        for (int i = 0; i < n; ++i) {
            // As with the holders, the last partner takes what is left; a draw of 350000 is stored
            // as 35 in the percent field and gets 35 % of base.
            long long pct = i == n - 1 ? left : std::min<long long>(left, r.range(50000, 400000));
            left -= pct;
            Text<T1> l;
            l.set_text(T1::nif, company_nif('B', static_cast<long>(r.range(0, 9999999))));
            l.set_text(T1::name, firm_name(r));
            l.set_text(T1::province, pv.code);
            d.hundredths(l, T1::share, base * pct / 1000000);
            d.num(l, T1::percent, static_cast<double>(pct) / 10000.0);
            l.set_text(T1::person, "J");
            l.set_text(T1::resident, r.chance(90) ? "R" : "X");
            l.set_text(T1::representative, i == 0 ? "X" : "");
            d.carac(kTaxData, l);
        }
    }
    if (group) {
        Text<GR1> g1;
        Text<GR2> g2;
        for (int i = 1; i <= 3; ++i) g1.set_text(GR1::id(i), company_nif('B', static_cast<long>(r.range(0, 9999999))));
        d.hundredths(g1, GR1::amount1, r.part(turnover, 100, 900));
        d.num(g2, GR2::number, static_cast<double>(r.range(2, 9)));
        // A zero second amount stays blank (it reads as zero).
        if (Cents a2 = r.part(turnover, 0, 200)) d.hundredths(g2, GR2::amount2, a2);
        d.carac(kTaxData, g1);
        d.carac(kTaxData, g2);
    }
    if (merger) {
        static const char* const kKinds[] = {"A", "B", "C"};
        std::string kind_op = r.pick(kKinds);
        Text<FU1> f1;
        Text<FU2> f2;
        f1.set_text(FU1::kind, kind_op);
        f1.set_text(FU1::id, company_nif('B', static_cast<long>(r.range(0, 9999999))));
        f1.set_text(FU1::name, firm_name(r) + " S.L.");
        f1.set_date(FU1::date, draw_date(r, 28, 1, 12, 19, 19));
        d.hundredths(f1, FU1::amount1, r.part(turnover, 50, 500));
        f2.set_text(FU2::kind, kind_op);
        f2.set_text(FU2::id, company_nif('B', static_cast<long>(r.range(0, 9999999))));
        f2.set_text(FU2::name, firm_name(r) + " S.A.");
        d.hundredths(f2, FU2::amount2, r.part(turnover, 50, 500));
        if (Cents a3 = r.part(turnover, 0, 100)) d.hundredths(f2, FU2::amount3, a3);   // blank when zero
        d.carac(kTaxData, f1);
        d.carac(kTaxData, f2);
    }

    // ---- adjustments, liquidation, deductions, special regimes ----
    bool liquidated = d.estado != "  " || r.chance(60);
    if (liquidated) {
        Cents before_tax = cur.result() - cur.resu[50];
        Cents plus = r.chance(50) ? r.part(turnover, 0, 10) : 0;
        Cents minus = r.chance(30) ? r.part(turnover, 0, 5) : 0;
        Cents tax_base = std::max<Cents>(0, before_tax + plus - minus);
        // (base × rate + 50) / 100 rounds half up: a base of 1000000 cents at 25 gives 250000.
        Cents gross = (tax_base * tax_rate + 50) / 100;
        // At most 15 % of gross, and never above it.
        Cents deductions = r.chance(30) ? std::min(gross, r.part(gross, 0, 150)) : 0;
        Cents net = gross - deductions;
        // Up to 120 % of net, so the State's result below can be negative.
        Cents paid = r.chance(60) ? r.part(net, 0, 1200) : 0;
        Cents withheld = r.chance(30) ? r.part(turnover, 0, 2) : 0;
        // Each call appends a new adjustment row of that type; all six are written, but only A1
        // and A6 get amounts.
        auto adjustment = [&d](int i) -> Row& {
            switch (i) {
            case 1: return d.datos<A1>(kTaxData);
            case 2: return d.datos<A2>(kTaxData);
            case 3: return d.datos<A3>(kTaxData);
            case 4: return d.datos<A4>(kTaxData);
            case 5: return d.datos<A5>(kTaxData);
            default: return d.datos<A6>(kTaxData);
            }
        };
        for (int i = 1; i <= 6; ++i) {
            Row& a = adjustment(i);
            if (i == 1) {
                a.slot(A_CARRIED) = cur.result();
                // Slot 2 holds the income tax as a positive amount; plus goes to one slot in 3..20
                // and minus to one in 21..38.
                a.cents[1] = -cur.resu[50];
                if (plus) a.cents[static_cast<size_t>(r.range(3, 20)) - 1] = plus;
                if (minus) a.cents[static_cast<size_t>(r.range(21, 38)) - 1] = minus;
            } else if (i == 6) {
                a.slot(A6_BASE) = tax_base;
            }
        }
        Row& l1 = d.datos<L1>(kTaxData);
        l1.slot(L1_BASE) = tax_base;
        // The rate in hundredths: 25 is stored as 25.00.
        l1.slot(L1_RATE) = tax_rate * 100;
        l1.slot(L1_AFTER_COOP) = gross;
        Row& l2 = d.datos<L2>(kTaxData);
        l2.cents[0] = gross;
        l2.cents[1] = deductions;
        Row& l4 = d.datos<L4>(kTaxData);
        l4.slot(L4_ADJUSTED) = gross;
        l4.slot(L4_NET) = net;
        Row& l7 = d.datos<L7>(kTaxData);
        l7.cents[2] = withheld;
        l7.cents[4] = paid;
        Row& l5 = d.datos<L5>(kTaxData);
        l5.slot(L5_STATE_SHARE) = net;
        l5.slot(L5_STATE_SUBTRACTED[0]) = withheld;
        l5.slot(L5_STATE_SUBTRACTED[1]) = paid;
        // net less withheld and paid; it goes negative when paid exceeds what is left.
        l5.slot(L5_STATE_RESULT) = net - withheld - paid;
        Row& l6 = d.datos<L6>(kTaxData);
        l6.cents[0] = 10000;   // the State's share, 100.00 %
        // The deduction screens store their records in the order they run; a record is written
        // only by an edited screen, so declarants who never touched them have none.
        if (deductions > 0 || prev_results < 0 || r.chance(30)) {
            Row& d5 = d.datos<D5>(kTaxData);
            if (prev_results < 0) d5.cents[0] = -prev_results;
            Row& d1 = d.datos<D1>(kTaxData);
            d1.cents[1] = deductions;
            Row& d2 = d.datos<D2>(kTaxData);
            if (deductions > 0) sprinkle(r, d2, 1, 51, 2, deductions);
            d.datos<D3>(kTaxData);
            if (r.chance(10)) sprinkle(r, d.datos<D7>(kTaxData), 12, 18, 1, turnover / 100);
            d.datos<D8>(kTaxData);
            Row& d4 = d.datos<D4>(kTaxData);
            if (deductions > 0) sprinkle(r, d4, 1, 22, 2, deductions);
            d.datos<D6>(kTaxData);
        }
        if (regime == 4) {
            Row& co = d.datos<CO>(kTaxData);
            // The before-tax result is split into 60 to 95 % and the rest across the first two
            // slots.
            co.cents[0] = before_tax * r.range(60, 95) / 100;
            co.cents[1] = before_tax - co.cents[0];
            sprinkle(r, co, 3, 20, 3, turnover / 100);
        }
        if (regime == 3) {
            Row& t2 = d.datos<T2>(kTaxData);
            t2.cents[0] = tax_base;
            sprinkle(r, t2, 2, 15, 3, turnover / 100);
        }
        if (joint) {
            Row& tr = d.datos<TR>(kTaxData);
            Cents vol = r.part(turnover, 100, 800);
            tr.cents[0] = vol;
            tr.cents[1] = turnover - vol;
            // vol's share of turnover in hundredths of a percent: 30 % gives 3000, stored as
            // 30.00; the max keeps the divisor at least 1, and slot 10 takes the complement.
            tr.cents[8] = vol * 10000 / std::max<Cents>(1, turnover);
            tr.cents[9] = 10000 - tr.cents[8];
        }
        // A special-regime row left deleted after the regime was changed on the identification screen.
        if (regime != 4 && r.chance(2)) d.datos<CO>(kTaxData, true).cents[0] = r.part(turnover, 0, 50);
    }

    // ---- changes in equity ----
    if (r.chance(60)) {
        // Sprinkle limits per row: rows 0 and 2 reach slot 60, rows 1 and 3 slot 50.
        static const int kWidth[] = {60, 50, 60, 50};
        for (int row = 0; row < 4; ++row) {
            // Rows 0 and 1 take the previous year and rows 2 and 3 the current one; slots 1, 21
            // and 41 get pasi[1], pasi[5] + pasi[6] and the year's result.
            Row& ec = d.datos<EC>(kEquity);
            // Columns of ten lines each: capital, premium, reserves, previous results, result.
            ec.cents[0] = row < 2 ? prev.pasi[1] : cur.pasi[1];
            ec.cents[20] = row < 2 ? prev.pasi[5] + prev.pasi[6] : cur.pasi[5] + cur.pasi[6];
            ec.cents[40] = row < 2 ? prev.pasi[B_LIAB_RESULT] : cur.pasi[B_LIAB_RESULT];
            sprinkle(r, ec, 2, kWidth[row], 4, turnover / 50);
        }
    }

    // ---- accounts: notes tables, management report, certificate ----
    bool accounts = d.cuenta != "  " || r.chance(75);
    if (accounts) {
        auto notes = [&d](int m) -> Row& {
            switch (m) {
            case 1: return d.datos<M1>(kAccounts2);
            case 2: return d.datos<M2>(kAccounts2);
            case 3: return d.datos<M3>(kAccounts2);
            case 4: return d.datos<M4>(kAccounts2);
            case 5: return d.datos<M5>(kAccounts2);
            default: return d.datos<M6>(kAccounts2);
            }
        };
        // For each notes table the current year's row is written before the previous year's.
        for (int m = 1; m <= 6; ++m) {
            for (int y = 0; y < 2; ++y) {
                Row& row = notes(m);
                const Year& yr = y == 0 ? cur : prev;
                switch (m) {
                case 1:
                    row.cents[0] = yr.acti[1] + yr.acti[3];
                    sprinkle(r, row, 2, 33, 5, yr.acti[3] / 4 + 100);
                    if (y == 0) {
                        // Only the current-year row gets slots 36 and 37, a tenth of acti[3] and
                        // of acti[1], and their total in slot 35; sprinkle stops at 33 and does
                        // not reach them.
                        row.cents[35] = yr.acti[3] / 10;
                        row.cents[36] = yr.acti[1] / 10;
                        row.cents[34] = row.cents[35] + row.cents[36];
                    }
                    break;
                case 2: {
                    sprinkle(r, row, 1, 18, 4, turnover / 40);
                    // Slots 24, 29, 35 and 40 are left out because they are the totals filled
                    // below.
                    for (int s : {19, 20, 21, 22, 23, 25, 26, 27, 28, 30, 31, 32, 33, 34, 36, 37, 38, 39})
                        row.cents[s - 1] = r.chance(25) ? r.part(turnover, 0, 20) : 0;
                    auto sum = [&](int a, int b) {
                        Cents s = 0;
                        for (int i = a; i <= b; ++i) s += row.cents[i - 1];
                        return s;
                    };
                    // Order matters: slot 24 is summed before slot 29, whose range 24..28 takes it
                    // in, and slot 35 before slot 40.
                    row.cents[23] = sum(19, 23);
                    row.cents[28] = sum(24, 28);
                    row.cents[34] = sum(30, 34);
                    row.cents[39] = sum(35, 39);
                    break;
                }
                case 3: sprinkle(r, row, 1, 36, 4, turnover / 20); break;
                case 4: sprinkle(r, row, 1, 17, 3, turnover / 30); break;
                case 5: sprinkle(r, row, 1, 19, 3, turnover / 30); break;
                // Notes table 6 carries a single balance figure, pasi[29].
                default: row.cents[0] = yr.pasi[29]; break;
                }
            }
        }
        static const char* const kReport[] = {
            "LA SOCIEDAD HA DESARROLLADO SU ACTIVIDAD CON NORMALIDAD",
            "DURANTE EL EJERCICIO, MANTENIENDO SU POSICION EN EL MERCADO.",
            "NO SE HAN PRODUCIDO ACONTECIMIENTOS IMPORTANTES DESPU\x90S",
            "DEL CIERRE DEL EJERCICIO.",
            "LA SOCIEDAD NO HA REALIZADO ACTIVIDADES DE INVESTIGACION",
            "Y DESARROLLO.",
            "NO SE HAN ADQUIRIDO ACCIONES O PARTICIPACIONES PROPIAS.",
            "",
        };
        // Eight report lines, the last of them blank.
        for (const char* text : kReport) d.carac(kAccounts2, line(IG::line, text));
        int meet_day = static_cast<int>(r.range(1, 29));
        Text<CE> ce;
        // The meeting falls on day 1..29 of June, two-digit year 20.
        ce.set_date(CE::meeting, dmy(meet_day, 6, 20));
        d.carac(kAccounts2, ce);
        // An S.A. gets model 3 or 1; otherwise 5 on 20 in 100, 7 when the name holds "S.L.U.",
        // else 1; adding one below gives the audited variant, so even models are audited.
        int cert = sa ? (r.chance(50) ? 3 : 1) : r.chance(20) ? 5 : (d.nombre.find("S.L.U.") != std::string::npos ? 7 : 1);
        if (r.chance(10)) ++cert;   // the audited variant
        bool audited = cert % 2 == 0;
        Text<CJHeader> h;
        h.set_text(CJHeader::model_kind, std::to_string(cert));
        h.set_text(CJHeader::place, d.munic);
        h.set_date(CJHeader::signed_on, dmy(30, 6, 20));
        d.num(h, CJHeader::audit_first, audited ? 1 : 0);
        // When audited, audit_first is 1 and audit_last 12..40; otherwise both are 0.
        d.num(h, CJHeader::audit_last, audited ? static_cast<double>(r.range(12, 40)) : 0);
        // Models 3 to 6 carry a newspaper and publication dates.
        if (cert >= 3 && cert <= 6) {
            h.set_text(CJHeader::newspaper, r.pick(kNewspapers));
            // Fifteen days before the meeting, or 1 June when the meeting is on the 15th or
            // earlier: day 20 gives 5 June, day 10 gives 1 June.
            Date published = dmy(meet_day > 15 ? meet_day - 15 : 1, 6, 20);
            h.set_date(CJHeader::news_date, published);
            h.set_date(CJHeader::gazette_date, published);
        }
        h.set_text(CJHeader::convocation, "1");
        d.num(h, CJHeader::present, static_cast<double>(r.range(1, 6)));
        d.num(h, CJHeader::present_pct, static_cast<double>(r.range(60, 100)));
        d.num(h, CJHeader::represented, 0);
        d.num(h, CJHeader::represented_pct, 0);
        d.num(h, CJHeader::adopted_pct, 100);
        d.carac(kAccounts2, h);
        std::vector<std::string> agreement;
        Cents res = cur.pasi[B_LIAB_RESULT];
        if (res < 0) {
            // A loss prints its absolute amount through STR at width 11 with two decimals.
            agreement = {"LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE " + STR(units(-res), 11, 2) + " EUROS,",
                         "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS."};
        } else if (res == 0) {
            agreement = {"NO HAY RESULTADOS POSITIVOS NI NEGATIVOS QUE APLICAR.", ""};
        } else {
            agreement = {"LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE " + STR(units(res), 11, 2) + " EUROS,",
                         "SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2."};
        }
        // Models 5 and 6 add one line to the agreement, models 3 and 4 two lines.
        if (cert == 5 || cert == 6) agreement.push_back("CARTA CERTIFICADA CON ACUSE DE RECIBO");
        if (cert == 3 || cert == 4) agreement.insert(agreement.end(), {"POR UNANIMIDAD AL FINAL DE LA SESION", ""});
        for (const std::string& text : agreement) d.carac(kAccounts2, line(CJLine::line, text));
    }

    // ---- final data: bank account ----
    if (finished || r.chance(20)) {
        // Spanish account: bank, branch, two control digits, ten-digit number; then the IBAN
        // check digits over it ("ES" = 1428, digits "00" first).
        static const char* const kBanks[] = {"0049", "0075", "0081", "0128", "0182", "2038", "2100", "3058", "0030"};
        // Each piece is its own draw, in the order bank, branch, account; the BBAN is 20 digits
        // with the two control digits between branch and account.
        std::string bank = r.pick(kBanks), branch = digits(r, 4), account = digits(r, 10);
        auto ccc_digit = [](const std::string& s) { return static_cast<char>('0' + model::account_control_digit(s)); };
        std::string bban = bank + branch + ccc_digit(bank + branch) + ccc_digit(account) + account;
        std::string iban = model::spanish_iban_digits(bban) + bban;
        Text<BA> b;
        b.set_text(BA::account, iban);
        if (r.chance(10)) b.set_text(BA::cash, "+");
        bool gone = r.chance(3);   // cleared on the final-data screen: the row is deleted
        d.carac(kFinish, b, gone);
    }
    return d;
}

// ---- writing ----

// Rows are gathered and written to the file in large blocks, then counted once.
class Writer {
public:
    // rl_ is the table's record length; every row in buf_ takes exactly that many bytes.
    Writer(Dbf& dbf) : dbf_(dbf), rl_(static_cast<size_t>(dbf.record_length())) {}
    // Appends a blank record and returns its start; the pointer holds only until the next call,
    // since resize may move the buffer, so a row must be filled before the next one is asked for.
    char* next() {
        size_t at = buf_.size();
        buf_.resize(at + rl_);
        dbf_.blank_row(buf_.data() + at);
        ++pending_;
        return buf_.data() + at;
    }
    // Writes nothing and reports success while the buffer is under 4 MiB; at or above that it
    // flushes.
    bool flush_if_big() { return buf_.size() < (4u << 20) || flush(); }
    bool flush() {
        if (pending_ == 0) return true;
        // Pending rows go after those already written, from record written_ + 1; on failure they
        // stay buffered and the counters are unchanged.
        if (!dbf_.write_rows_at_end(written_ + 1, pending_, buf_.data())) return false;
        written_ += pending_;
        pending_ = 0;
        buf_.clear();
        return true;
    }
    // The file's record count is set once, after the last block.
    bool finish() { return flush() && dbf_.set_count(written_); }
    // Includes rows still buffered, so it can be read before finish.
    long written() const { return written_ + pending_; }

private:
    Dbf& dbf_;
    size_t rl_;
    std::vector<char> buf_;
    long written_ = 0, pending_ = 0;
};

// Creates the table, then opens it with the flag true; either failure returns null with err set to
// the path and message.
std::unique_ptr<Dbf> create_table(const std::string& path, const std::vector<table::FieldDef>& fields,
                                  std::string& err) {
    table::Err e;
    std::string m;
    if (!Dbf::create(path, fields, e, m)) {
        err = path + ": " + m;
        return nullptr;
    }
    std::unique_ptr<Dbf> d = Dbf::open(path, true, e, m);
    if (!d) err = path + ": " + m;
    return d;
}

// Fields are filled by position with f counting up, so the order of these calls must match the
// field list of empre_fields.
bool write_empre(Dbf& t, const std::vector<Declarant>& ds, const std::vector<size_t>& order, long& rows) {
    Writer w(t);
    for (size_t i : order) {
        const Declarant& d = ds[i];
        char* row = w.next();
        int f = 0;
        t.put_number(row, f++, d.number);
        for (const std::string* s : {&d.nombre, &d.nif, &d.deleg, &d.admin, &d.codigadm}) t.put_text(row, f++, *s);
        t.put_date(row, f++, d.perini);
        t.put_date(row, f++, d.perfin);
        for (const std::string* s : {&d.periodo, &d.cnae, &d.codigvia, &d.nombrvia, &d.numervia, &d.escalvia,
                                     &d.pisovia, &d.puertvia, &d.telefono, &d.codigpos, &d.munic, &d.provi,
                                     &d.tomo, &d.folio, &d.hoja})
            t.put_text(row, f++, *s);
        t.put_text(row, f++, "+");   // JURIDICA
        t.put_text(row, f++, d.estado);
        t.put_text(row, f++, d.cuenta);
        t.put_text(row, f++, d.memoria);
        t.put_text(row, f++, "  ");  // CARACTER: nobody holds it
    }
    // Taken before finish, so rows holds the count even if the final write fails.
    rows = w.written();
    return w.finish();
}

bool write_minimal_texto(const std::string& path, long& rows, std::string& err) {
    std::unique_ptr<Dbf> t = create_table(path, model::texto_fields(), err);
    if (!t) return false;
    struct Block {
        const char* key;
        const char* title;
    };
    static const Block kBlocks[] = {
        {"I ", "DATOS DE IDENTIFICACI\xE0N"},
        {"B ", "BALANCE: ACTIVO"},
        {"PE", "CUENTA DE P\x90RDIDAS Y GANANCIAS"},
        {"AC", "ACABAR DECLARACI\xE0N"},
    };
    Writer w(*t);
    // Four blocks of 19 rows, 76 in all; only the first row of each block holds its title.
    for (const Block& b : kBlocks)
        for (int i = 0; i < 19; ++i) {
            char* row = w.next();
            t->put_text(row, 0, b.key);
            t->put_text(row, 1, i == 0 ? b.title : "");
        }
    rows = w.written();
    if (!w.finish()) {
        err = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace

char nif_letter(long number) {
    static const char kLetters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    // Index number % 23: 23 gives 'T' and 14 gives 'Z'.
    return kLetters[number % 23];
}

std::string personal_nif(long number) {
    char buf[16];
    // Right-aligned in nine characters then the letter, ten in all: 23 gives "       23T".
    std::snprintf(buf, sizeof buf, "%9ld%c", number, nif_letter(number));
    return buf;
}

std::string company_nif(char letter, long seven_digits) {
    char buf[16];
    // The letter, seven digits modulo 10000000 with leading zeros, and the control: 'B' with
    // 2800000 gives "B28000008".
    std::snprintf(buf, sizeof buf, "%c%07ld%c", letter, seven_digits % 10000000, company_control(seven_digits));
    return buf;
}

bool generate(const std::string& dir, const Options& opt, Result* result, std::string& err) {
    // The bounds match the 998 numbers that can be chosen.
    if (opt.declarants < 1 || opt.declarants > 998) {
        err = "the number of declarants must be 1 to 998";
        return false;
    }
    Result res;
    // Which numbers: all of 1-998, or a spread of them chosen from the seed.
    {
        // A stream of its own, tagged 1000, so choosing the numbers moves no declarant's draws.
        Rng r(mix(opt.seed, 1000));
        std::vector<int> all(998);
        for (int i = 0; i < 998; ++i) all[i] = i + 1;
        // Each of the first declarants positions swaps with a random position from itself on,
        // giving a choice without repeats; the chosen numbers are then sorted, and asking for 998
        // takes them all.
        for (int i = 0; i < opt.declarants; ++i) std::swap(all[i], all[static_cast<size_t>(r.range(i, 997))]);
        res.numbers.assign(all.begin(), all.begin() + opt.declarants);
        std::sort(res.numbers.begin(), res.numbers.end());
    }
    std::vector<Declarant> ds;
    ds.reserve(res.numbers.size());
    // Every declarant is built and checked for faults before any file is touched.
    for (int n : res.numbers) {
        ds.push_back(make_declarant(opt.seed, n));
        if (!ds.back().fault.empty()) {
            err = "declarant " + std::to_string(n) + ": " + ds.back().fault;
            return false;
        }
    }

    auto path = [&](const char* name) { return dir + "/" + name; };
    const std::string texto = path(model::kTexto.file);
    // A given TEXTO source is copied over any existing file and opened only to read its row count;
    // otherwise a minimal table is written.
    if (!opt.texto_source.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(opt.texto_source, texto, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            err = opt.texto_source + ": " + ec.message();
            return false;
        }
        table::Err e;
        std::string m;
        std::unique_ptr<Dbf> t = Dbf::open(texto, false, e, m);
        if (!t) {
            err = texto + ": " + m;
            return false;
        }
        res.rows[0] = t->count();
    } else if (!write_minimal_texto(texto, res.rows[0], err)) {
        return false;
    }

    // EMPRE: declarants were created mostly in ascending number, a few out of turn.
    Rng order_rng(mix(opt.seed, 2000));
    std::vector<size_t> order(ds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Each position, on 5 in 100, swaps with a later one, so most rows stay in ascending number.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        if (order_rng.chance(5)) std::swap(order[i], order[static_cast<size_t>(order_rng.range(i + 1, order.size() - 1))]);
    {
        std::unique_ptr<Dbf> t = create_table(path(model::kEmpre.file), model::empre_fields(), err);
        if (!t) return false;
        if (!write_empre(*t, ds, order, res.rows[1])) {
            err = t->path() + ": write failed";
            return false;
        }
    }

    // CARAC and DATOS: one work session of each kind after the other, each over the declarants in
    // its own shuffled order.
    std::unique_ptr<Dbf> carac = create_table(path(model::kCarac.file), model::carac_fields(), err);
    if (!carac) return false;
    std::unique_ptr<Dbf> datos = create_table(path(model::kDatos.file), model::datos_fields(), err);
    if (!datos) return false;
    Writer wc(*carac), wd(*datos);
    // The stored text of 0.00 in an amount field, copied instead of formatted each time.
    std::vector<char> zero(static_cast<size_t>(model::kAmountWidth));
    table::encode_number(0.0, model::kAmountWidth, 2, zero.data());
    const auto& dfields = datos->fields();
    // Each phase is one session over all declarants in a fresh shuffle; within a declarant its
    // rows go out in the order they were added, amount rows to DATOS and text rows to CARAC.
    for (int p = 0; p < kPhases; ++p) {
        std::vector<size_t> sess(ds.size());
        for (size_t i = 0; i < sess.size(); ++i) sess[i] = i;
        // Shuffles from the end, each position swapping with one at or before it.
        for (size_t i = sess.size(); i > 1; --i) std::swap(sess[i - 1], sess[static_cast<size_t>(order_rng.range(0, i - 1))]);
        for (size_t i : sess) {
            for (const Row& row : ds[i].rows[p]) {
                if (row.datos) {
                    char* b = wd.next();
                    datos->put_number(b, 0, ds[i].number);
                    datos->put_text(b, 1, row.type);
                    for (int k = 0; k < model::kAmountSlots; ++k) {
                        // Zero slots copy the prepared text; others are encoded from cents, and a
                        // value the field refuses stops the whole run.
                        if (row.cents[k] == 0)
                            std::memcpy(b + dfields[k + 2].offset, zero.data(), zero.size());
                        else if (datos->put_number(b, k + 2, static_cast<double>(row.cents[k]) / 100.0) != table::Err::None) {
                            err = "amount out of range for declarant " + std::to_string(ds[i].number);
                            return false;
                        }
                    }
                    if (row.deleted) {
                        // '*' in the first byte marks the record deleted; deleted[3] counts DATOS
                        // rows and deleted[2] CARAC rows.
                        b[0] = '*';
                        ++res.deleted[3];
                    }
                    // Checked after every row, so the buffer never grows much past 4 MiB.
                    if (!wd.flush_if_big()) {
                        err = datos->path() + ": write failed";
                        return false;
                    }
                } else {
                    char* b = wc.next();
                    carac->put_number(b, 0, ds[i].number);
                    carac->put_text(b, 1, row.type);
                    carac->put_text(b, 2, row.text);
                    if (row.deleted) {
                        b[0] = '*';
                        ++res.deleted[2];
                    }
                    if (!wc.flush_if_big()) {
                        err = carac->path() + ": write failed";
                        return false;
                    }
                }
            }
        }
    }
    // Read before finish, since written() already counts the buffered rows.
    res.rows[2] = wc.written();
    res.rows[3] = wd.written();
    // If CARAC fails to finish, DATOS is not finished.
    if (!wc.finish() || !wd.finish()) {
        err = "write failed";
        return false;
    }
    // Both table objects are destroyed here, before the index pass opens the files again in
    // exclusive mode.
    carac.reset();
    datos.reset();

    if (opt.indexes) {
        table::Workspace ws;
        for (const model::TableDef& t : model::kTables) {
            ws.select(t.area);
            table::Area& a = ws.cur();
            // Each table is opened exclusively in its own area, indexed on its key and closed; any
            // failure stops with the work space's message.
            if (!a.use(path(t.file), t.alias, table::OpenMode::Exclusive) || !a.index_create(path(t.index), t.key)) {
                err = std::string(t.file) + ": " + ws.message();
                return false;
            }
            if (!a.close()) {
                err = std::string(t.file) + ": " + ws.message();
                return false;
            }
        }
    }
    // The result is handed over only on success and only when the caller asked for it.
    if (result) *result = std::move(res);
    return true;
}

}  // namespace tlv::gen
