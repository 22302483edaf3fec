#include "admin/import.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "app/settings.h"
#include "model/layouts.h"
#include "runtime/format/format.h"
#include "runtime/platform/platform.h"

namespace tlv::admin {

namespace fs = std::filesystem;
using model::Slots;

// ---- the period ----

namespace {

int days_in_month(int y, int m) {
    long first = table::jd_from_ymd(y, m, 1);
    long next = m == 12 ? table::jd_from_ymd(y + 1, 1, 1) : table::jd_from_ymd(y, m + 1, 1);
    return static_cast<int>(next - first);
}

long next_year_start(long jd) {
    if (jd == 0) return 0;
    int y, m, d;
    table::ymd_from_jd(jd, y, m, d);
    if (m == 2 && d == 29) return table::jd_from_ymd(y + 1, 3, 1);
    return table::jd_from_ymd(y + 1, m, d);
}

long next_year_end(long jd) {
    if (jd == 0) return 0;
    int y, m, d;
    table::ymd_from_jd(jd, y, m, d);
    if (d == days_in_month(y, m)) return table::jd_from_ymd(y + 1, m, days_in_month(y + 1, m));
    return table::jd_from_ymd(y + 1, m, d);
}

}  // namespace

Period shift_period(const Period& old) {
    Period p{next_year_start(old.perini), next_year_end(old.perfin), old.periodo};
    if (p.perini == table::jd_from_ymd(2019, 1, 1)) {
        p.perfin = table::jd_from_ymd(2019, 12, 31);
        p.periodo = "1";
    }
    return p;
}

// ---- the characteristics rows ----

std::string convert_first_i3(const std::string& old_text) {
    std::string o = old_text;
    if (o.size() < 77) o.resize(77, ' ');
    // c(i, n): old characters i .. i+n-1 (1-based).
    auto c = [&o](int i, int n = 1) { return o.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n)); };
    std::string s;
    s += c(1);
    s += ' ';
    s += c(3);
    s += (o[3] == '1' || o[3] == '2') ? '+' : ' ';
    s += c(5);
    s += ' ';
    s += c(7, 8);     // 7-14
    s += c(15, 6);    // 15-20: this year's staff start from last year's
    s += c(15, 6);    // 21-26: last year's column
    s += c(27, 6);    // 27-32
    s += c(27, 6);    // 33-38
    s += " 8  ";      // 39-42: registry sheets
    s += c(43, 4);    // 43-46
    s += ' ';         // 47
    s += c(48);       // 48
    s += ' ';         // 49
    s += c(50, 3);    // 50-52
    s += c(53);       // 53
    s += "    ";      // 54-57
    s += c(58, 12);   // 58-69
    s += "30-03-20";  // 70-77: the signing date
    return s;
}

std::string convert_second_i3(const std::string& old_text) {
    std::string o = old_text;
    if (o.size() < 60) o.resize(60, ' ');
    return o.substr(30, 30);
}

// ---- the amount rows ----

int rows_of(const std::string& type) {
    if (type == "B " || type == "EC") return 4;
    if (type == "PE" || (type.size() == 2 && type[0] == 'M' && type[1] >= '1' && type[1] <= '6')) return 2;
    return 0;
}

bool has_conversion(const std::string& type) { return rows_of(type) > 0; }

namespace {

// dst values [from, to] := src values starting at src_from (1-based value numbers).
void move(Slots& dst, int from, int to, const Slots& src, int src_from) {
    for (int i = from; i <= to; ++i) dst[i - 1] = src[src_from + (i - from) - 1];
}
void zero(Slots& dst, int from, int to) {
    for (int i = from; i <= to; ++i) dst[i - 1] = 0;
}

}  // namespace

void convert_amounts(const std::string& type, std::vector<Slots>& rows) {
    const std::vector<Slots> old = rows;
    if (type == "B ") {
        Slots &a = rows[0], &b = rows[1], &c = rows[2], &d = rows[3];
        move(c, 1, 21, old[0], 1);
        move(d, 1, 32, old[1], 1);
        zero(a, 1, 21);
        zero(b, 1, 32);
    } else if (type == "EC") {
        Slots &a = rows[0], &b = rows[1], &c = rows[2], &d = rows[3];
        move(a, 1, 60, old[2], 1);
        move(b, 1, 60, old[3], 1);
        zero(c, 1, 60);
        zero(d, 1, 50);
    } else if (type == "M1") {
        move(rows[1], 1, 33, old[0], 1);
        zero(rows[1], 34, 60);
        zero(rows[0], 1, 60);
    } else if (type == "M2") {
        Slots &a = rows[0], &b = rows[1];
        zero(a, 1, 18);
        move(a, 19, 24, old[0], 24);
        zero(a, 25, 29);
        move(a, 30, 35, old[0], 35);
        zero(a, 36, 61);
        move(b, 1, 18, old[0], 1);
        move(b, 19, 24, old[1], 24);
        zero(b, 25, 29);
        move(b, 30, 35, old[1], 35);
        zero(b, 36, 61);
    } else if (type == "M3") {
        move(rows[1], 1, 12, old[0], 1);
        zero(rows[1], 13, 60);
        zero(rows[0], 1, 60);
    } else if (type == "M4" || type == "M5" || type == "M6") {
        move(rows[1], 1, 60, old[0], 1);
        zero(rows[0], 1, 60);
    } else if (type == "PE") {
        move(rows[1], 1, 50, old[0], 1);
        move(rows[1], 51, 63, old[0], 48);
        zero(rows[0], 1, 63);
    }
}

const std::vector<std::string>& libros_fields() {
    static const std::vector<std::string> f = {"NOMBRE", "NIF",   "CODIGVIA", "NOMBRVIA", "NUMERVIA",
                                               "CODIGPOS", "MUNIC", "PERFIN",   "HOJA"};
    return f;
}

// ---- the directory ----

namespace {

const char* const kSourceTables[3] = {"TLVEMPRE.DBF", "TLVDATOS.DBF", "TLVCARAC.DBF"};

std::string source_path(const std::string& dir, const std::string& file) {
    return platform::resolve("\\" + dir + "\\" + file);
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The field at 1-based position `pos` has that name and type.
bool field_is(const table::Dbf& d, int pos, const char* name, char type) {
    if (pos < 1 || pos > static_cast<int>(d.fields().size())) return false;
    const table::Field& f = d.fields()[pos - 1];
    return f.name == name && f.type == type;
}

bool named_field_is(const table::Dbf& d, const char* name, char type) {
    int i = d.field_index(name);
    return i >= 0 && d.fields()[i].type == type;
}

bool layout_ok(const std::string& file, const table::Dbf& d) {
    if (file == "TLVEMPRE.DBF")
        return named_field_is(d, "NUMERO", 'N') && named_field_is(d, "PERINI", 'D') && named_field_is(d, "PERFIN", 'D');
    if (file == "TLVCARAC.DBF")
        return named_field_is(d, "EMPRESA", 'N') && named_field_is(d, "APARTADO", 'C') && named_field_is(d, "TEXTO", 'C');
    // DATOS: the declarant and the record type first, then amounts only (their names are free).
    if (!field_is(d, 1, "EMPRESA", 'N') || !field_is(d, 2, "APARTADO", 'C') || d.fields().size() < 3) return false;
    for (size_t i = 2; i < d.fields().size(); ++i)
        if (d.fields()[i].type != 'N' && d.fields()[i].type != 'F') return false;
    return true;
}

}  // namespace

DirCheck check_directory(const std::string& dir) {
    if (!platform::is_plain_folder_name(dir)) return DirCheck::BadName;
    std::error_code ec;
    const std::string host = platform::resolve("\\" + dir);
    if (same_file(host, platform::program_dir())) return DirCheck::OwnDirectory;
    for (const char* file : kSourceTables)
        if (!fs::is_regular_file(source_path(dir, file), ec)) return DirCheck::Missing;
    // A folder holding the program's own tables (linked there) is the program's directory too.
    for (const char* file : kSourceTables)
        for (const auto& t : model::kTables)
            if (same_file(source_path(dir, file), platform::resolve(t.file))) return DirCheck::OwnDirectory;
    for (const char* file : kSourceTables) {
        table::Err e;
        std::string m;
        std::unique_ptr<table::Dbf> d = table::Dbf::open(source_path(dir, file), false, e, m);
        if (!d || !layout_ok(file, *d)) return DirCheck::Unreadable;
    }
    return DirCheck::Ok;
}

// ---- the import ----

namespace {

constexpr int kSourceEmpre = 5, kSourceCarac = 6, kSourceDatos = 7;

// Opens the four program tables shared in their areas. With `fresh`, the indexes of EMPRE, CARAC
// and DATOS are created anew; otherwise (and always for TEXTO) the existing ones are used.
bool reopen_program_tables(table::Workspace& w, bool fresh, std::string& why) {
    bool good = true;
    for (const auto& t : model::kTables) {
        w.select(t.area);
        table::Area& a = w.cur();
        bool ok = a.use(platform::resolve(t.file), t.alias, table::OpenMode::Shared) &&
                  (fresh && t.area != model::kTexto.area ? a.index_create(platform::resolve(t.index), t.key)
                                                         : a.index_add(platform::resolve(t.index), t.key));
        if (!ok && good) {
            why = std::string(t.file) + ": " + w.message();
            good = false;
        }
    }
    w.select(model::kEmpre.alias);
    return good;
}

void close_sources(table::Workspace& w) {
    for (int n : {kSourceEmpre, kSourceCarac, kSourceDatos})
        if (table::Area* a = w.area(n)) a->close();
}

// Ends the import: every table closed and the program's four opened shared again.
ImportResult finish(table::Workspace& w, ImportResult result, bool fresh, std::string& why) {
    w.close_all();
    w.set_deleted_hidden(true);
    std::string reopen_why;
    if (!reopen_program_tables(w, fresh, reopen_why)) {
        if (why.empty()) why = reopen_why;
        return ImportResult::Failed;
    }
    w.unlock_all();
    return result;
}

bool step(table::Workspace& w, bool ok, const std::string& what, std::string& why) {
    if (!ok && why.empty()) why = what + ": " + w.message();
    return ok;
}

bool import_empre(table::Workspace& w, const std::string& dir, std::string& why) {
    w.select(model::kEmpre.area);
    table::Area& a = w.cur();
    if (!step(w, a.zap() && a.append_from(source_path(dir, "TLVEMPRE.DBF")), "TLVEMPRE.DBF", why)) return false;
    for (a.go_top(); !a.eof(); a.skip(1)) {
        Period p = shift_period({a.date("PERINI"), a.date("PERFIN"), a.text("PERIODO")});
        bool ok = a.put_date("PERINI", p.perini) && a.put_date("PERFIN", p.perfin) && a.put_text("PERIODO", p.periodo);
        for (const char* f : {"ESTADO", "CUENTA", "MEMORIA", "CARACTER"}) ok = ok && a.put_text(f, "  ");
        if (!step(w, ok, "TLVEMPRE.DBF", why)) return false;
    }
    return step(w, a.copy_to(platform::resolve("LIBROS.DBF"), libros_fields()), "LIBROS.DBF", why);
}

bool import_carac(table::Workspace& w, const std::string& dir, std::string& why) {
    w.select(model::kCarac.area);
    table::Area& a = w.cur();
    const std::string src = source_path(dir, "TLVCARAC.DBF");
    auto type_of = [](const table::RowView& r) { return r.text("APARTADO"); };
    bool ok = a.zap() &&
              a.append_from(src, [&](const table::RowView& r) { std::string t = type_of(r); return !t.empty() && t[0] == 'I' && t != "IG"; }) &&
              a.append_from(src, [&](const table::RowView& r) { std::string t = type_of(r); return !t.empty() && t[0] == 'P'; }) &&
              a.append_from(src, [&](const table::RowView& r) { std::string t = type_of(r); return !t.empty() && t[0] == 'T'; }) &&
              a.index_create(platform::resolve(model::kCarac.index), "APARTADO+str(EMPRESA,3)");
    if (!step(w, ok, "TLVCARAC.DBF", why)) return false;
    // The "I3" rows of each declarant, in record order: found by their key, never counted across
    // declarants.
    std::vector<std::vector<long>> groups;
    int last = -1;
    for (a.seek("I3"); !a.eof() && a.text(2) == "I3"; a.skip(1)) {
        int n = static_cast<int>(a.num(1));
        if (n != last || groups.empty()) groups.emplace_back();
        groups.back().push_back(a.recno());
        last = n;
    }
    for (const auto& g : groups)
        for (size_t r = 0; r < g.size(); ++r) {
            a.go_to(g[r]);
            std::string t = r == 0 ? convert_first_i3(a.text(3)) : r == 1 ? convert_second_i3(a.text(3)) : std::string(76, ' ');
            if (!step(w, a.put_text(3, t), "TLVCARAC.DBF", why)) return false;
        }
    return true;
}

bool copy_datos_rows(table::Workspace& w, table::Area& src, const std::function<bool(const std::string&)>& pass,
                     std::string& why) {
    table::Area& a = *w.area(model::kDatos.area);
    const int last = std::min(src.field_count(), model::kAmountSlots + 2);
    for (src.go_top(); !src.eof(); src.skip(1)) {
        const std::string type = src.text(2);
        if (!pass(type)) continue;
        bool ok = a.append_blank() && a.put_num(1, src.num(1)) && a.put_text(2, type);
        // Amounts by position: value i is field i + 2 in both layouts, whatever the names.
        for (int k = 3; ok && k <= last; ++k) ok = a.put_num(k, ROUND(src.num(k), 2));
        if (!step(w, ok, "TLVDATOS.DBF", why)) return false;
    }
    return true;
}

bool import_datos(table::Workspace& w, std::string& why) {
    table::Area& src = *w.area(kSourceDatos);
    w.select(model::kDatos.area);
    table::Area& a = w.cur();
    if (!step(w, a.zap(), "TLVDATOS.DBF", why)) return false;
    const std::vector<std::function<bool(const std::string&)>> passes = {
        [](const std::string& t) { return t == "B "; },
        [](const std::string& t) { return t == "EC"; },
        [](const std::string& t) { return t.size() == 2 && t[0] == 'M' && has_conversion(t); },
        [](const std::string& t) { return t == "PE"; },
    };
    for (const auto& pass : passes)
        if (!copy_datos_rows(w, src, pass, why)) return false;
    if (!step(w, a.index_create(platform::resolve(model::kDatos.index), "APARTADO+str(EMPRESA,3)"), "TLVDATOS.NDX", why))
        return false;
    for (const char* type : {"B ", "EC", "M1", "M2", "M3", "M4", "M5", "M6", "PE"}) {
        // The rows of each declarant for this type, by key, in record order.
        std::vector<std::pair<int, std::vector<long>>> groups;
        for (a.seek(type); !a.eof() && a.text(2) == type; a.skip(1)) {
            int n = static_cast<int>(a.num(1));
            if (groups.empty() || groups.back().first != n) groups.push_back({n, {}});
            groups.back().second.push_back(a.recno());
        }
        const int count = rows_of(type);
        for (const auto& [n, recnos] : groups) {
            std::vector<Slots> rows(count, Slots(model::kAmountSlots, 0.0));
            for (int r = 0; r < count && r < static_cast<int>(recnos.size()); ++r) {
                a.go_to(recnos[r]);
                for (int k = 0; k < model::kAmountSlots; ++k) rows[r][k] = ROUND(a.num(k + 3), 2);
            }
            convert_amounts(type, rows);
            for (int r = 0; r < count; ++r) {
                bool ok = r < static_cast<int>(recnos.size()) ? a.go_to(recnos[r])
                                                              : a.append_blank() && a.put_num(1, n) && a.put_text(2, type);
                for (int k = 0; ok && k < model::kAmountSlots; ++k) ok = a.put_num(k + 3, rows[r][k]);
                if (!step(w, ok, "TLVDATOS.DBF", why)) return false;
            }
        }
    }
    return true;
}

}  // namespace

ImportResult import_previous_year(table::Workspace& w, const std::string& dir, MemStore& settings, std::string& why) {
    why.clear();
    if (check_directory(dir) != DirCheck::Ok) {
        why = "directory check failed";
        return ImportResult::Failed;
    }
    w.set_deleted_hidden(true);
    // The previous year's tables, read where they are.
    const int source_areas[3] = {kSourceEmpre, kSourceCarac, kSourceDatos};
    const char* source_files[3] = {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF"};
    const char* source_alias[3] = {"ANTEMPRE", "ANTCARAC", "ANTDATOS"};
    for (int i = 0; i < 3; ++i) {
        w.select(source_areas[i]);
        if (!w.cur().use(source_path(dir, source_files[i]), source_alias[i], table::OpenMode::Shared)) {
            bool busy = w.error() == table::Err::InUse;
            why = std::string(source_files[i]) + ": " + w.message();
            close_sources(w);
            w.select(model::kEmpre.alias);
            return busy ? ImportResult::Busy : ImportResult::Failed;
        }
    }
    // This year's tables, all three exclusively, before anything is changed.
    for (const auto& t : model::kTables) w.area(t.area)->close();
    for (const auto& t : {model::kEmpre, model::kCarac, model::kDatos}) {
        w.select(t.area);
        if (!w.cur().use(platform::resolve(t.file), t.alias, table::OpenMode::Exclusive)) {
            bool busy = w.error() == table::Err::InUse;
            why = std::string(t.file) + ": " + w.message();
            return finish(w, busy ? ImportResult::Busy : ImportResult::Failed, false, why);
        }
    }
    // Settings: the previous year's (with the start-up corrections) and the directory used.
    if (fs::is_regular_file(source_path(dir, "TLVMEMOR.MEM"))) mem_restore(settings, "\\" + dir + "\\TLVMEMOR.MEM");
    settings_corrections(settings);
    std::string dirant = dir;
    dirant.resize(8, ' ');
    settings.set_text("MMEMDIRANT", dirant);
    if (!mem_save(settings, kSettingsFile)) {
        why = std::string(kSettingsFile) + ": cannot be written";
        return finish(w, ImportResult::Failed, false, why);
    }
    bool ok = import_empre(w, dir, why) && import_carac(w, dir, why) && import_datos(w, why);
    ImportResult result = finish(w, ok ? ImportResult::Done : ImportResult::Failed, true, why);
    if (result == ImportResult::Done && settings.text("MMEMDOS") == "-") w.commit_all();
    return result;
}

}  // namespace tlv::admin
