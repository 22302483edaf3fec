/*
 * Writes a previous-year installation and builds a deterministic sample of one. write() creates
 * each of the three DBF tables with its field list and opens it exclusively in area 1 of one
 * workspace. It appends the rows in the order given, deletes the ones flagged and closes the table
 * before the next one reuses the area, then writes the optional settings file. sample() derives
 * every amount and text from the declarant number, record type and row through sample_value and
 * sample_text, so a test can recompute what any row should hold.
 */
#include "tools/prevyear/prevyear.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/record_types.h"
#include "runtime/table/table.h"

namespace tlv::prevyear {

using table::FieldDef;

// write() fills these fields by name, so every key of EmpreRow::texts must be one of them.
std::vector<FieldDef> empre_fields() {
    // The 2018 release's own order: the same names as this year's, arranged differently.
    return {
        {"NUMERO", 'N', 3, 0},    {"NIF", 'C', 10, 0},      {"NOMBRE", 'C', 35, 0},   {"CNAE", 'C', 4, 0},
        {"DELEG", 'C', 20, 0},    {"ADMIN", 'C', 20, 0},    {"CODIGADM", 'C', 5, 0},  {"PERIODO", 'C', 1, 0},
        {"CODIGVIA", 'C', 2, 0},  {"NOMBRVIA", 'C', 30, 0}, {"NUMERVIA", 'C', 3, 0},  {"ESCALVIA", 'C', 2, 0},
        {"PISOVIA", 'C', 2, 0},   {"PUERTVIA", 'C', 2, 0},  {"TELEFONO", 'C', 10, 0}, {"CODIGPOS", 'C', 5, 0},
        {"MUNIC", 'C', 25, 0},    {"PROVI", 'C', 20, 0},    {"TOMO", 'C', 6, 0},      {"FOLIO", 'C', 6, 0},
        {"HOJA", 'C', 8, 0},      {"JURIDICA", 'C', 1, 0},  {"ESTADO", 'C', 2, 0},    {"CUENTA", 'C', 2, 0},
        {"MEMORIA", 'C', 2, 0},   {"CARACTER", 'C', 2, 0},  {"PERINI", 'D', 8, 0},    {"PERFIN", 'D', 8, 0},
    };
}

std::vector<FieldDef> carac_fields() {
    return {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}, {"TEXTO", 'C', kCaracTextWidth, 0}};
}

// The amounts are fields 3..72, named VALOR01..VALOR70. write() fills them by position.
std::vector<FieldDef> datos_fields() {
    std::vector<FieldDef> f = {{"EMPRESA", 'N', 3, 0}, {"APARTADO", 'C', 2, 0}};
    for (int k = 1; k <= kAmountFields; ++k) {
        char name[12];
        std::snprintf(name, sizeof name, "VALOR%02d", k);
        f.push_back({name, 'N', 13, 2});
    }
    return f;
}

long day(int y, int m, int d) { return table::jd_from_ymd(y, m, d); }

namespace {

// Always false, so a caller can return it directly. The reason is `what` followed by the
// workspace's message.
bool fail(std::string& why, const std::string& what, const table::Workspace& w) {
    why = what + ": " + w.message();
    return false;
}

// Creates the table and opens it exclusively in area 1 of `w`.
bool create_and_open(table::Workspace& w, const std::string& path, const std::vector<FieldDef>& fields,
                     std::string& why) {
    table::Err e;
    std::string m;
    if (!table::Dbf::create(path, fields, e, m)) {
        why = path + ": " + m;
        return false;
    }
    // Every table uses area 1, which the previous table freed when it was closed.
    w.select(1);
    if (!w.cur().use(path, "", table::OpenMode::Exclusive)) return fail(why, path, w);
    return true;
}

// Deletes the row just appended when it is flagged. A live row passes as true.
bool finish_row(table::Area& a, bool deleted) { return !deleted || a.delete_row(); }

}  // namespace

bool write(const std::string& dir, const Installation& inst, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        why = dir + ": " + ec.message();
        return false;
    }
    table::Workspace w;
    w.set_deleted_hidden(false);
    {
        const std::string path = dir + "/TLVEMPRE.DBF";
        if (!create_and_open(w, path, empre_fields(), why)) return false;
        table::Area& a = w.cur();
        // Number and dates first, then each named text. A failed put stops the whole write.
        for (const auto& r : inst.empre) {
            bool ok = a.append_blank() && a.put_num("NUMERO", r.numero) && a.put_date("PERINI", r.perini) &&
                      a.put_date("PERFIN", r.perfin);
            for (const auto& [name, value] : r.texts) ok = ok && a.put_text(name, value);
            if (!ok || !finish_row(a, r.deleted)) return fail(why, path, w);
        }
        if (!a.close()) return fail(why, path, w);
    }
    {
        const std::string path = dir + "/TLVCARAC.DBF";
        if (!create_and_open(w, path, carac_fields(), why)) return false;
        table::Area& a = w.cur();
        // By position: field 1 EMPRESA, 2 APARTADO, 3 TEXTO.
        for (const auto& r : inst.carac)
            if (!(a.append_blank() && a.put_num(1, r.empresa) && a.put_text(2, r.apartado) && a.put_text(3, r.texto) &&
                  finish_row(a, r.deleted)))
                return fail(why, path, w);
        if (!a.close()) return fail(why, path, w);
    }
    {
        const std::string path = dir + "/TLVDATOS.DBF";
        if (!create_and_open(w, path, datos_fields(), why)) return false;
        table::Area& a = w.cur();
        for (const auto& r : inst.datos) {
            bool ok = a.append_blank() && a.put_num(1, r.empresa) && a.put_text(2, r.apartado);
            // values[i] goes to field i + 3, so values[0] lands in VALOR01. Values beyond
            // kAmountFields are dropped, and missing ones keep what append_blank left.
            for (size_t i = 0; ok && i < r.values.size() && i < static_cast<size_t>(kAmountFields); ++i)
                ok = a.put_num(static_cast<int>(i) + 3, r.values[i]);
            if (!ok || !finish_row(a, r.deleted)) return fail(why, path, w);
        }
        if (!a.close()) return fail(why, path, w);
    }
    // Without settings no file is written, and an existing TLVMEMOR.MEM in dir is left as it is.
    if (inst.settings) {
        std::ofstream out(dir + "/TLVMEMOR.MEM", std::ios::binary | std::ios::trunc);
        out << mem_encode(*inst.settings);
        if (!out) {
            why = dir + "/TLVMEMOR.MEM: cannot be written";
            return false;
        }
    }
    return true;
}

// ---- the sample installation ----

namespace {

// An amount record type with all its rows.
template <class R>
std::pair<std::string, int> row_count() {
    // The type's own code and row count, so the sample follows the model's definitions.
    return {R::code, R::rows};
}

}  // namespace

const std::vector<std::pair<std::string, int>>& sample_datos_types() {
    static const std::vector<std::pair<std::string, int>> t = {
        row_count<model::A1>(), row_count<model::B>(),  row_count<model::D1>(), row_count<model::EC>(),
        row_count<model::L1>(), row_count<model::M1>(), row_count<model::M2>(), row_count<model::M3>(),
        row_count<model::M4>(), row_count<model::M5>(), row_count<model::M6>(), row_count<model::PE>(),
        row_count<model::TR>(),
    };
    return t;
}

const std::vector<std::pair<std::string, int>>& sample_carac_types() {
    static const std::vector<std::pair<std::string, int>> t = {
        {model::BA::code, 1}, {model::CE::code, 1}, {model::I2::code, 2}, {model::I3::code, 3}, {model::I4::code, 2},
        {model::IG::code, 8}, {model::P1::code, 1}, {model::P2::code, 1}, {model::T1::code, 2}, {model::VI::code, 1},
    };
    return t;
}

namespace {

// The 1-based position of type in the list, or 0 when it is absent.
int type_index(const std::string& type, const std::vector<std::pair<std::string, int>>& types) {
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].first == type) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

double sample_value(int n, const std::string& type, int r, int i) {
    // n = 12, the second DATOS type, r = 1, i = 7: 12000000 + 20000 + 1000 + 7 + 0.25 =
    // 12021007.25. Since 7 % 7 is 0 the result is -12021007.25, so every seventh value is
    // negative.
    double v = n * 1000000.0 + type_index(type, sample_datos_types()) * 10000.0 + r * 1000.0 + i + 0.25;
    return i % 7 == 0 ? -v : v;
}

std::string sample_text(int n, const std::string& type, int r) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int t = type_index(type, sample_carac_types());
    std::string s(kCaracTextWidth, ' ');
    // With n = 1, t = 1, r = 0, character 0 is kChars[(0 + 3 + 5) % 36], which is '8'.
    for (int k = 0; k < kCaracTextWidth; ++k) s[k] = kChars[(k + 3 * n + 5 * t + 7 * r) % 36];
    // The first characteristics row: character 4 is a size mark "1", "2" or another value.
    if (type == model::I3::code && r == 0) s[3] = "12X"[n % 3];
    // Declarant and row written in plain view at the start of the text, for a reader of the tables.
    char head[16];
    // Declarant 5, row 1 gives "005", then the type code, then "1". I3 texts skip this so that
    // their mark at index 3 survives.
    std::snprintf(head, sizeof head, "%03d%s%d", n, type.c_str(), r);
    if (type != model::I3::code) s.replace(0, std::string(head).size(), head);
    return s;
}

Installation sample(int declarants) {
    Installation inst;
    for (int n = 1; n <= declarants; ++n) {
        EmpreRow e;
        e.numero = n;
        // n = 1 gets the calendar year, n = 2 July to June and n = 3 March to February, then the
        // cycle repeats.
        switch (n % 3) {
        case 1: e.perini = day(2018, 1, 1), e.perfin = day(2018, 12, 31), e.texts["PERIODO"] = "1"; break;
        case 2: e.perini = day(2018, 7, 1), e.perfin = day(2019, 6, 30), e.texts["PERIODO"] = "2"; break;
        default: e.perini = day(2018, 3, 1), e.perfin = day(2019, 2, 28), e.texts["PERIODO"] = "2"; break;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "EMPRESA NUMERO %03d S.L.", n);
        e.texts["NOMBRE"] = buf;
        // n = 7 gives "B10000007".
        std::snprintf(buf, sizeof buf, "B%08d", 10000000 + n);
        e.texts["NIF"] = buf;
        e.texts["CODIGVIA"] = "CL";
        std::snprintf(buf, sizeof buf, "MAYOR %d", n);
        e.texts["NOMBRVIA"] = buf;
        e.texts["NUMERVIA"] = std::to_string(n % 100);
        std::snprintf(buf, sizeof buf, "%05d", 28000 + n);
        e.texts["CODIGPOS"] = buf;
        e.texts["MUNIC"] = "MADRID";
        e.texts["PROVI"] = "MADRID";
        std::snprintf(buf, sizeof buf, "M-%05d", n);
        e.texts["HOJA"] = buf;
        e.texts["JURIDICA"] = "+";
        e.texts["ESTADO"] = "+ ";
        e.texts["CUENTA"] = "- ";
        e.texts["MEMORIA"] = "+ ";
        e.texts["CARACTER"] = n % 2 ? "R " : "  ";
        inst.empre.push_back(e);
    }
    // Rows of different declarants interleaved, as a year of work leaves them.
    for (const auto& [type, rows] : sample_carac_types())
        for (int r = 0; r < rows; ++r)
            for (int n = 1; n <= declarants; ++n) inst.carac.push_back({n, type, sample_text(n, type, r), false});
    for (const auto& [type, rows] : sample_datos_types())
        for (int r = 0; r < rows; ++r)
            for (int n = 1; n <= declarants; ++n) {
                // Every amount is filled and no row is flagged deleted.
                DatosRow d{n, type, std::vector<double>(kAmountFields), false};
                for (int i = 1; i <= kAmountFields; ++i) d.values[i - 1] = sample_value(n, type, r, i);
                inst.datos.push_back(d);
            }
    return inst;
}

}  // namespace tlv::prevyear
