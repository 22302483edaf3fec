#include "admin/import.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ui/settings.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "runtime/format/format.h"
#include "runtime/platform/platform.h"
#include "runtime/table/fileset.h"
#include "runtime/table/os.h"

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

// The previous year's first row holds its fields at the positions of this year's: each field is
// taken from it, moved or cleared.
std::string convert_first_i3(const std::string& old_text) {
    using S = model::I3First;
    std::string o = old_text;
    if (o.size() < 77) o.resize(77, ' ');
    const model::Text<S> old(o);
    model::Text<S> r;
    r.set_text(S::regime, old.text(S::regime));
    for (int n = 3; n <= 22; ++n)
        if (n != 6 && n != 16 && n != 18) r.set_text(S::flag(n), old.text(S::flag(n)));
    r.set_text(S::flag(4), old.ch(S::flag(4)) == '1' || old.ch(S::flag(4)) == '2' ? "+" : " ");
    // This year's staff start from last year's; last year's column likewise.
    for (int i : {1, 3}) {
        r.set_text(S::staff(i), old.text(S::staff(i)));
        r.set_text(S::staff(i + 1), old.text(S::staff(i)));
    }
    r.set_text(S::sheets, " 8");
    r.set_text(S::coop_rate, old.text(S::coop_rate));
    r.set_text(S::type, old.text(S::type));
    r.set_text(S::reserved1, old.text(S::reserved1));
    r.set_text(S::reserved2, old.text(S::reserved2));
    r.set_date(S::drawn_up, Date::from_ymd(2020, 3, 30));   // the signing date
    return r.str().substr(0, static_cast<size_t>(S::drawn_up.end()));
}

// The second row: last year's staff values 10-14 become values 5-9.
std::string convert_second_i3(const std::string& old_text) {
    using S = model::I3Staff;
    const model::Text<S> old(old_text);
    model::Text<S> r;
    for (int i = 5; i <= 9; ++i) r.set_text(S::staff(i), old.text(S::staff(i + 5)));
    return r.str().substr(0, static_cast<size_t>(S::staff(9).end()));
}

// ---- the amount rows ----

namespace {

// The record types converted, with their rows and the moves of their amounts.
struct Conversion {
    const char* type;
    int rows;
    const std::vector<AmountStep>& steps;
};
template <class R>
Conversion conversion(const std::vector<AmountStep>& steps) {
    return {R::code, R::rows, steps};
}

const std::vector<Conversion>& conversions() {
    // {row, from, to, src_row, src_from}; src_row -1 sets zeros. Rows a, b, c, d are 0, 1, 2, 3.
    static const std::vector<AmountStep> b = {{2, 1, 21, 0, 1}, {3, 1, 32, 1, 1}, {0, 1, 21, -1, 0}, {1, 1, 32, -1, 0}};
    static const std::vector<AmountStep> ec = {{0, 1, 60, 2, 1}, {1, 1, 60, 3, 1}, {2, 1, 60, -1, 0}, {3, 1, 50, -1, 0}};
    static const std::vector<AmountStep> m1 = {{1, 1, 33, 0, 1}, {1, 34, 60, -1, 0}, {0, 1, 60, -1, 0}};
    static const std::vector<AmountStep> m2 = {
        {0, 1, 18, -1, 0},  {0, 19, 24, 0, 24}, {0, 25, 29, -1, 0}, {0, 30, 35, 0, 35}, {0, 36, 61, -1, 0},
        {1, 1, 18, 0, 1},   {1, 19, 24, 1, 24}, {1, 25, 29, -1, 0}, {1, 30, 35, 1, 35}, {1, 36, 61, -1, 0}};
    static const std::vector<AmountStep> m3 = {{1, 1, 12, 0, 1}, {1, 13, 60, -1, 0}, {0, 1, 60, -1, 0}};
    static const std::vector<AmountStep> m456 = {{1, 1, 60, 0, 1}, {0, 1, 60, -1, 0}};
    static const std::vector<AmountStep> pe = {{1, 1, 50, 0, 1}, {1, 51, 63, 0, 48}, {0, 1, 63, -1, 0}};
    // In the order the rows are converted.
    static const std::vector<Conversion> v = {
        conversion<model::B>(b),     conversion<model::EC>(ec),   conversion<model::M1>(m1),
        conversion<model::M2>(m2),   conversion<model::M3>(m3),   conversion<model::M4>(m456),
        conversion<model::M5>(m456), conversion<model::M6>(m456), conversion<model::PE>(pe)};
    return v;
}

const Conversion* conversion_of(const std::string& type) {
    for (const Conversion& c : conversions())
        if (type == c.type) return &c;
    return nullptr;
}

}  // namespace

int rows_of(const std::string& type) {
    const Conversion* c = conversion_of(type);
    return c ? c->rows : 0;
}

bool has_conversion(const std::string& type) { return rows_of(type) > 0; }

const std::vector<AmountStep>& amount_steps(const std::string& type) {
    static const std::vector<AmountStep> none;
    const Conversion* c = conversion_of(type);
    return c ? c->steps : none;
}

void convert_amounts(const std::string& type, std::vector<Slots>& rows) {
    const std::vector<Slots> old = rows;
    for (const AmountStep& st : amount_steps(type))
        for (int i = st.from; i <= st.to; ++i)
            rows[st.row][i - 1] = st.src_row < 0 ? 0.0 : old[st.src_row][st.src_from + (i - st.from) - 1];
}

const std::vector<std::string>& libros_fields() {
    using namespace model::empre;
    static const std::vector<std::string> f = {NOMBRE.name,   NIF.name,   CODIGVIA.name, NOMBRVIA.name, NUMERVIA.name,
                                               CODIGPOS.name, MUNIC.name, PERFIN.name,   HOJA.name};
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
        return named_field_is(d, model::empre::NUMERO.name, 'N') && named_field_is(d, model::empre::PERINI.name, 'D') && named_field_is(d, model::empre::PERFIN.name, 'D');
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
        // A table whose header counts rows its file does not hold is not a whole table of the
        // previous year either.
        if (!d || !layout_ok(file, *d) || d->missing_rows() > 0) return DirCheck::Unreadable;
    }
    return DirCheck::Ok;
}

// ---- the import ----

// ---- amounts copied as text ----

// canonical_start() for two decimals, from the right: the field as a whole (blanks included) is
// then the text right-aligned.
bool canonical_two_decimals(const char* p, int width) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (width < 4 || p[width - 3] != '.' || !digit(p[width - 2]) || !digit(p[width - 1]) || !digit(p[width - 4]))
        return false;
    bool nonzero = p[width - 2] != '0' || p[width - 1] != '0';
    int i = width - 4;
    while (i >= 0 && digit(p[i])) nonzero |= p[i--] != '0';
    if (p[i + 1] == '0' && i + 1 != width - 4) return false;   // a leading zero
    if (i >= 0 && p[i] == '-') {
        if (!nonzero) return false;   // "-0.00"
        --i;
    }
    for (; i >= 0; --i)
        if (p[i] != ' ') return false;
    return true;
}

#ifdef __SSE2__
// canonical_two_decimals() for fields of 4 to 16 bytes, the field loaded 16 bytes at a time (p must
// have 16 readable bytes): a bit per byte for blanks, digits and zeros.
static inline bool canonical_two_decimals_16(const char* p, int width) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned field = (1u << width) - 1;
    const unsigned blank = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & field;
    const unsigned digit = static_cast<unsigned>(_mm_movemask_epi8(
                               _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))))) &
                           field;
    const unsigned zero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')))) & field;
    const int point = width - 3;
    const unsigned decimals = 3u << (width - 2);
    if (p[point] != '.' || (digit & decimals) != decimals) return false;
    int i = __builtin_ctz(~blank & field);   // the first byte that is not blank (the point at the latest)
    const bool neg = p[i] == '-';
    if (neg) ++i;
    if (i >= point) return false;   // no digit before the point
    const unsigned integer = ((1u << point) - 1) & ~((1u << i) - 1);
    if ((digit & integer) != integer) return false;
    if (p[i] == '0' && i + 1 != point) return false;   // a leading zero
    return !neg || (digit & ~zero & (integer | decimals)) != 0;   // never "-0.00"
}
#endif

// canonical_two_decimals() on a field of a source row (rows are followed by Bytes::kSlack bytes);
// inline in the copying loop.
static inline bool amount_is_canonical(const char* p, int width) {
#ifdef __SSE2__
    if (width >= 4 && width <= 16) return canonical_two_decimals_16(p, width);
#endif
    return canonical_two_decimals(p, width);
}

bool canonical_amount(const char* p, int width) { return amount_is_canonical(p, width); }

namespace {

constexpr const char* kWorkFolder = "TLVIMPOR.TMP";   // the new files are built here
constexpr const char* kMarker = "TLVIMPOR.SWP";       // the list of moves (table/fileset.h)

// A failure before anything was put in place.
bool unchanged(std::string& why, const std::string& text) {
    if (why.empty()) why = text;
    return false;
}

// Memory for a whole table's rows. Large buffers are asked for in huge pages where the system
// gives them: one page fault per 2 MB instead of one per 4 KB (on virtual machines a fault costs
// more than the copying of its page).
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(size_t n) : n_(n + kSlack) {
        n = n_;
        if (n >= (4u << 20)) {
            void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                ::madvise(p, n, MADV_HUGEPAGE);
                p_ = static_cast<char*>(p);
                mapped_ = true;
                return;
            }
        }
        p_ = new char[n];
        std::memset(p_ + n - kSlack, 0, kSlack);
    }
    Bytes(Bytes&& o) noexcept : p_(o.p_), n_(o.n_), mapped_(o.mapped_) { o.p_ = nullptr; }
    Bytes& operator=(Bytes&& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(n_, o.n_);
        std::swap(mapped_, o.mapped_);
        return *this;
    }
    ~Bytes() {
        if (!p_) return;
        if (mapped_) ::munmap(p_, n_);
        else delete[] p_;
    }
    char* get() const { return p_; }
    // Bytes readable after the last one asked for (so a field can be loaded 16 bytes at a time).
    static constexpr size_t kSlack = 16;

private:
    char* p_ = nullptr;
    size_t n_ = 0;
    bool mapped_ = false;
};

// A source table: its file and every row, read in one read.
struct Source {
    std::unique_ptr<table::Dbf> dbf;
    Bytes rows;
    const char* row(long i) const { return rows.get() + static_cast<size_t>(i) * dbf->record_length(); }
    bool live(long i) const { return row(i)[0] != '*'; }
    std::string text(long i, int f) const { return std::string(dbf->text(row(i), f)); }
};

// Opens a source table and holds it unchanged until it is closed (another workstation of the
// previous year that has it exclusively, or holds a row, the append or the whole file, sets
// `busy`); with `rows`, reads every row too. A table cut short (its header counts rows the file
// does not hold) is refused.
bool read_source(const std::string& dir, const char* file, Source& s, std::string& why, bool& busy, bool rows = true) {
    table::Err e;
    std::string m;
    s.dbf = table::Dbf::open(source_path(dir, file), false, e, m);
    if (!s.dbf) return unchanged(why, m);
    if (!table::hold_unchanged(*s.dbf)) {
        busy = errno == EAGAIN || errno == EACCES;
        return unchanged(why, std::string(file) + ": " + (busy ? "in use" : std::strerror(errno)));
    }
    if (s.dbf->missing_rows() > 0)
        return unchanged(why, std::string(file) + ": " + std::to_string(s.dbf->missing_rows()) +
                                  " rows counted that the file does not hold");
    if (!rows) return true;
    s.rows = Bytes(static_cast<size_t>(s.dbf->count()) * s.dbf->record_length());
    if (s.dbf->count() > 0 && !s.dbf->read_rows(1, s.dbf->count(), s.rows.get()))
        return unchanged(why, std::string(file) + ": " + std::strerror(errno));
    return true;
}

// Every row of a source table that was only opened, in order, a chunk at a time through one
// buffer: f(i, row) for row i (from 0), false to stop. (Fresh memory costs far more than reading
// the bytes again: on virtual machines every page first touched is a fault.) The rows are followed
// by Bytes::kSlack readable bytes.
template <class F> bool for_each_row(const Source& s, std::string& why, F&& f) {
    const long rl = s.dbf->record_length();
    const long chunk = std::max<long>(1, (256l << 10) / rl);
    thread_local std::vector<char> buf;
    buf.assign(static_cast<size_t>(chunk * rl) + Bytes::kSlack, 0);
    for (long first = 0; first < s.dbf->count(); first += chunk) {
        const long k = std::min(chunk, s.dbf->count() - first);
        if (!s.dbf->read_rows(first + 1, k, buf.data()))
            return unchanged(why, s.dbf->path() + ": " + std::strerror(errno));
        for (long i = 0; i < k; ++i)
            if (!f(first + i, static_cast<const char*>(buf.data() + static_cast<size_t>(i * rl)))) return false;
    }
    return true;
}

// A new table built in the work folder: created empty with the layout of the program's table,
// its rows put together in memory and written in one write.
struct Target {
    std::string name;   // the file's name in the program directory, as it is spelled there
    std::string work;   // its path in the work folder
    std::unique_ptr<table::Dbf> dbf;
    Bytes buf;   // room for `cap` rows, grown by half when full
    long n = 0, cap = 0;
    // The rows in the order of the file, when it is not theirs in `buf`: file row p (from 0) is
    // buf's row order[p]. Empty: the same order.
    std::vector<long> order;
    size_t rl() const { return static_cast<size_t>(dbf->record_length()); }
    char* row(long i) { return buf.get() + static_cast<size_t>(i) * rl(); }
    const char* rows() const { return buf.get(); }
    void reserve(long rows) {
        if (rows <= cap) return;
        Bytes more(static_cast<size_t>(rows) * rl());
        if (n > 0) std::memcpy(more.get(), buf.get(), static_cast<size_t>(n) * rl());
        buf = std::move(more);
        cap = rows;
    }
    // A new row: blank, or (blank = false) left for the caller to write every byte of.
    long add(bool blank = true) {
        if (n == cap) reserve(cap < 64 ? 64 : cap + cap / 2);
        if (blank) dbf->blank_row(row(n));
        return n++;
    }
};

std::string spelled(const std::string& dos) {
    std::string p = platform::resolve(dos);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::vector<table::FieldDef> defs_of(const std::vector<table::Field>& fields) {
    std::vector<table::FieldDef> d;
    for (const table::Field& f : fields) d.push_back({f.name, f.type, f.width, f.decimals});
    return d;
}

bool make_target(const std::string& work_folder, const std::string& dos, const std::vector<table::FieldDef>& defs,
                 Target& t, std::string& why) {
    t.name = spelled(dos);
    t.work = work_folder + "/" + t.name;
    table::Err e;
    std::string m;
    if (!table::Dbf::create(t.work, defs, e, m)) return unchanged(why, m);
    t.dbf = table::Dbf::open(t.work, true, e, m);
    return t.dbf ? true : unchanged(why, m);
}

// The rows written in one write, counted; synced to the disk when the settings ask saves to be.
// Rows in an order of their own go out through one reused buffer, a chunk at a time.
bool write_target(Target& t, bool sync, std::string& why) {
    bool good = true;
    if (t.order.empty()) {
        good = t.n == 0 || t.dbf->write_rows_at_end(1, t.n, t.rows());
    } else {
        const size_t rl = t.rl();
        const long chunk = std::max<long>(1, static_cast<long>((256u << 10) / rl));
        thread_local std::vector<char> staged;
        staged.resize(static_cast<size_t>(chunk) * rl);
        for (long first = 0; good && first < t.n; first += chunk) {
            const long k = std::min(chunk, t.n - first);
            for (long p = 0; p < k; ++p) std::memcpy(staged.data() + static_cast<size_t>(p) * rl, t.row(t.order[first + p]), rl);
            good = t.dbf->write_rows_at_end(first + 1, k, staged.data());
        }
    }
    good = good && t.dbf->set_count(t.n) && (!sync || t.dbf->sync());
    return good ? true : unchanged(why, t.work + ": " + std::strerror(errno));
}

// Target field -> source field of the same name and a type that copies (-1: left blank).
std::vector<int> fields_by_name(const table::Dbf& src, const table::Dbf& dst) {
    const auto& sf = src.fields();
    const auto& tf = dst.fields();
    std::vector<int> map(tf.size(), -1);
    auto numeric = [](char t) { return t == 'N' || t == 'F'; };
    for (size_t j = 0; j < tf.size(); ++j) {
        int i = src.field_index(tf[j].name);
        if (i >= 0 && (sf[i].type == tf[j].type || (numeric(sf[i].type) && numeric(tf[j].type)))) map[j] = i;
    }
    return map;
}

// The text of a stored number as this store writes it for `decimals`: right-aligned after
// blanks, an optional "-" (never for zero), digits without a leading zero (but "0" before the
// point), the point and the decimals. Gives where the text begins, or -1.
int canonical_start(const char* p, int width, int decimals) {
    int i = 0;
    while (i < width && p[i] == ' ') ++i;
    const int start = i;
    const bool neg = i < width && p[i] == '-';
    if (neg) ++i;
    const int digits = i;
    bool nonzero = false;
    while (i < width && p[i] >= '0' && p[i] <= '9') nonzero |= p[i++] != '0';
    const int int_len = i - digits;
    if (int_len == 0 || (int_len > 1 && p[digits] == '0')) return -1;
    if (decimals > 0) {
        if (i >= width || p[i] != '.' || width - i - 1 != decimals) return -1;
        for (++i; i < width; ++i) {
            if (p[i] < '0' || p[i] > '9') return -1;
            nonzero |= p[i] != '0';
        }
    }
    return i == width && (!neg || nonzero) ? start : -1;
}

// A number copied from a source field into a target field: its text as it stands when it is
// already what the store would write, otherwise read, rounded to two decimals and written again.
// False when it does not fit the target field.
bool copy_number(const table::Field& a, const char* src_row, const table::Field& b, char* dst_row, bool round2) {
    const char* p = src_row + a.offset;
    if (a.decimals == b.decimals && (!round2 || a.decimals == 2)) {
        const int start = canonical_start(p, a.width, a.decimals);
        if (start >= 0) {
            const int len = a.width - start;
            if (len > b.width) return false;
            std::memset(dst_row + b.offset, ' ', static_cast<size_t>(b.width - len));
            std::memcpy(dst_row + b.offset + (b.width - len), p + start, static_cast<size_t>(len));
            return true;
        }
    }
    double v = table::decode_number(p, a.width);
    if (round2) v = ROUND(v, 2);
    return table::encode_number(v, b.width, b.decimals, dst_row + b.offset);
}

// A row copied field by field by name. False when a number does not fit.
bool copy_by_name(const table::Dbf& src, const char* s, const table::Dbf& dst, char* t, const std::vector<int>& map) {
    for (size_t j = 0; j < map.size(); ++j) {
        if (map[j] < 0) continue;
        const table::Field& a = src.fields()[map[j]];
        const table::Field& b = dst.fields()[j];
        if (b.type == 'N' || b.type == 'F') {
            if (!copy_number(a, s, b, t, false)) return false;
        } else {
            std::memcpy(t + b.offset, s + a.offset, std::min(a.width, b.width));
        }
    }
    return true;
}

// str(EMPRESA,3) of a row, the declarant part of the keys, as a number that orders as the index
// orders those three bytes.
int declarant_key(const table::Dbf& d, const char* row, int field) {
    char out[8];
    double v = d.number(row, field);
    if (!table::encode_number(v, 3, 0, out)) std::memset(out, '*', 3);
    return (static_cast<unsigned char>(out[0]) << 16) | (static_cast<unsigned char>(out[1]) << 8) |
           static_cast<unsigned char>(out[2]);
}

bool is_type(std::string_view a, const char* t) { return a.size() == 2 && a[0] == t[0] && a[1] == t[1]; }

bool build_empre(const Source& src, Target& t, std::string& why) {
    t.reserve(src.dbf->count());
    const std::vector<int> map = fields_by_name(*src.dbf, *t.dbf);
    const int perini = t.dbf->field_index(model::empre::PERINI.name), perfin = t.dbf->field_index(model::empre::PERFIN.name),
              periodo = t.dbf->field_index(model::empre::PERIODO.name);
    for (long i = 0; i < src.dbf->count(); ++i) {
        if (!src.live(i)) continue;
        long r = t.add();
        char* row = t.row(r);
        if (!copy_by_name(*src.dbf, src.row(i), *t.dbf, row, map))
            return unchanged(why, "TLVEMPRE.DBF: a number of row " + std::to_string(i + 1) + " does not fit");
        Period p = shift_period({t.dbf->date(row, perini), t.dbf->date(row, perfin),
                                 periodo >= 0 ? std::string(t.dbf->text(row, periodo)) : std::string()});
        t.dbf->put_date(row, perini, p.perini);
        t.dbf->put_date(row, perfin, p.perfin);
        if (periodo >= 0) t.dbf->put_text(row, periodo, p.periodo);
        for (const char* f : {model::empre::ESTADO.name, model::empre::CUENTA.name, model::empre::MEMORIA.name, model::empre::CARACTER.name})
            if (int k = t.dbf->field_index(f); k >= 0) t.dbf->put_text(row, k, "  ");
    }
    return true;
}

// LIBROS.DBF: the listed fields of every new EMPRE row, in their order (as "copy to" writes them).
bool build_libros(const std::string& work_folder, Target& empre, Target& t, std::string& why) {
    std::vector<table::FieldDef> defs;
    std::vector<int> cols;
    for (const std::string& name : libros_fields()) {
        int i = empre.dbf->field_index(name);
        if (i < 0) return unchanged(why, "TLVEMPRE.DBF: no field " + name);
        const table::Field& f = empre.dbf->fields()[i];
        char type = f.type == 'F' ? 'N' : (f.type == 'C' || f.type == 'N' || f.type == 'D' || f.type == 'L') ? f.type : 'C';
        if (type == 'N' && (f.width > 20 || (f.decimals > 0 && f.decimals > f.width - 2))) type = 'C';
        defs.push_back({f.name, type, f.width, type == 'N' ? f.decimals : 0});
        cols.push_back(i);
    }
    if (!make_target(work_folder, "LIBROS.DBF", defs, t, why)) return false;
    t.reserve(empre.n);
    for (long i = 0; i < empre.n; ++i) {
        long r = t.add();
        const char* s = empre.row(i);
        char* d = t.row(r);
        d[0] = s[0];
        for (size_t j = 0; j < cols.size(); ++j) {
            const table::Field& a = empre.dbf->fields()[cols[j]];
            std::memcpy(d + t.dbf->fields()[j].offset, s + a.offset, a.width);
        }
    }
    return true;
}

bool build_carac(const Source& src, Target& t, std::string& why) {
    t.reserve(src.dbf->count());
    const std::vector<int> map = fields_by_name(*src.dbf, *t.dbf);
    const int sap = src.dbf->field_index("APARTADO");
    auto pass = [&](auto&& wanted) {
        for (long i = 0; i < src.dbf->count(); ++i) {
            if (!src.live(i) || !wanted(src.text(i, sap))) continue;
            if (!copy_by_name(*src.dbf, src.row(i), *t.dbf, t.row(t.add()), map))
                return unchanged(why, "TLVCARAC.DBF: a number of row " + std::to_string(i + 1) + " does not fit");
        }
        return true;
    };
    if (!pass([](const std::string& a) { return !a.empty() && a[0] == 'I' && a != model::IG::code; }) ||
        !pass([](const std::string& a) { return !a.empty() && a[0] == 'P'; }) ||
        !pass([](const std::string& a) { return !a.empty() && a[0] == 'T'; }))
        return false;
    // The characteristics rows of each declarant, in the index's order: by declarant, then record order.
    const int emp = t.dbf->field_index("EMPRESA"), ap = t.dbf->field_index("APARTADO"), tx = t.dbf->field_index("TEXTO");
    std::vector<std::pair<int, long>> i3;
    for (long r = 0; r < t.n; ++r)
        if (is_type(t.dbf->text(t.row(r), ap), model::I3::code)) i3.emplace_back(declarant_key(*t.dbf, t.row(r), emp), r);
    std::stable_sort(i3.begin(), i3.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < i3.size(); ++k) {
        const bool first = k == 0 || i3[k - 1].first != i3[k].first;
        const bool second = !first && (k < 2 || i3[k - 2].first != i3[k].first);
        char* row = t.row(i3[k].second);
        const std::string old(t.dbf->text(row, tx));
        t.dbf->put_text(row, tx, first ? convert_first_i3(old) : second ? convert_second_i3(old) : std::string(76, ' '));
    }
    return true;
}

bool build_datos(const Source& src, Target& t, std::string& why) {
    const table::Dbf& sd = *src.dbf;
    const table::Dbf& td = *t.dbf;
    t.reserve(sd.count() + sd.count() / 8);
    const int semp = 0, sap = 1, temp = 0, tap = 1;
    const int last = std::min(static_cast<int>(sd.fields().size()), model::kAmountSlots + 2);   // positions copied
    // Rows of the converted types in four passes (balance, equity, notes tables, profit and loss), each in file
    // order. The source is read once, front to back, each row converted as it comes; the target's
    // order (pass after pass) is kept apart and followed when the rows are written. Amounts go by
    // position (value i is field i + 2).
    auto pass_for = [&](const char* s) {
        if (s[0] == '*') return -1;
        const std::string_view a = sd.text(s, sap);
        const bool notes = a.size() == 2 && a[0] == model::M1::code[0] && a[1] >= model::M1::code[1] && a[1] <= model::M6::code[1];
        return is_type(a, model::B::code) ? 0 : is_type(a, model::EC::code) ? 1 : is_type(a, model::PE::code) ? 3
             : notes ? 2 : -1;
    };
    std::vector<long> in_pass[4];
    // Per amount field: copied as text when both fields hold two decimals and the target is not
    // narrower (the usual case), otherwise read, rounded and written.
    std::vector<char> as_text(static_cast<size_t>(last), 0);
    for (int k = 2; k < last; ++k)
        as_text[k] = sd.fields()[k].decimals == 2 && td.fields()[k].decimals == 2 && td.fields()[k].width >= sd.fields()[k].width;
    // Where a field copied as text may be copied 16 bytes at a time: the bytes beyond it land in
    // the next field, which is written whole after it.
    std::vector<char> copy16(static_cast<size_t>(last), 0);
    for (int k = 2; k + 1 < last; ++k) {
        const table::Field& b = td.fields()[k];
        const table::Field& after = td.fields()[k + 1];
        copy16[k] = as_text[k] && sd.fields()[k].width <= 16 && after.offset >= b.offset + b.width &&
                    b.offset + (b.width - sd.fields()[k].width) + 16 <= after.offset + after.width;
    }
    // A row whose every field is written here needs no blanks first.
    const bool whole = last == static_cast<int>(td.fields().size()) && sd.fields()[semp].width == td.fields()[temp].width;
    const bool copied_all = for_each_row(src, why, [&](long i, const char* s) {
        const int pk = pass_for(s);
        if (pk < 0) return true;
        const long r = t.add(!whole);
        in_pass[pk].push_back(r);
        char* d = t.row(r);
        d[0] = ' ';
        if (!copy_number(sd.fields()[semp], s, td.fields()[temp], d, false))
            return unchanged(why, "TLVDATOS.DBF: the declarant of row " + std::to_string(i + 1) + " does not fit");
        td.put_text(d, tap, sd.text(s, sap));
        for (int k = 2; k < last; ++k) {
            const table::Field& a = sd.fields()[k];
            const table::Field& b = td.fields()[k];
            if (as_text[k] && amount_is_canonical(s + a.offset, a.width)) {
                char* c = d + b.offset;
                const int pad = b.width - a.width;
                for (int x = 0; x < pad; ++x) c[x] = ' ';
                if (copy16[k]) std::memcpy(c + pad, s + a.offset, 16);
                else std::memcpy(c + pad, s + a.offset, static_cast<size_t>(a.width));
            } else if (!copy_number(a, s, b, d, true)) {
                return unchanged(why, "TLVDATOS.DBF: amount " + std::to_string(k - 1) + " of row " +
                                          std::to_string(i + 1) + " does not fit this year's field");
            }
        }
        return true;
    });
    if (!copied_all) return false;
    for (const std::vector<long>& rows : in_pass) t.order.insert(t.order.end(), rows.begin(), rows.end());
    // The conversion of each declarant's rows of each type, the rows taken in the index's order
    // (by declarant, then record order); missing rows are zeros and are added at the end.
    const int slots = std::min(model::kAmountSlots, static_cast<int>(td.fields().size()) - 2);
    const size_t rl = t.rl();
    std::vector<std::string> zero(static_cast<size_t>(slots));
    for (int k = 0; k < slots; ++k) {
        const table::Field& f = td.fields()[k + 2];
        zero[k].assign(static_cast<size_t>(f.width), ' ');
        if (!table::encode_number(0, f.width, f.decimals, zero[k].data())) return unchanged(why, "TLVDATOS.DBF: bad layout");
    }
    auto cell = [&](auto* row, int value) { return row + td.fields()[value + 1].offset; };   // value 1-based
    auto width = [&](int value) { return static_cast<size_t>(td.fields()[value + 1].width); };
    std::vector<char> old;
    const std::vector<Conversion>& kinds = conversions();
    std::vector<std::vector<std::pair<int, long>>> by_type(kinds.size());
    for (const long r : t.order) {
        std::string_view a = td.text(t.row(r), tap);
        for (size_t k = 0; k < kinds.size(); ++k)
            if (is_type(a, kinds[k].type)) {
                by_type[k].emplace_back(declarant_key(td, t.row(r), temp), r);
                break;
            }
    }
    for (size_t ti = 0; ti < kinds.size(); ++ti) {
        const char* type = kinds[ti].type;
        std::vector<std::pair<int, long>>& rows = by_type[ti];
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const int count = rows_of(type);
        bool source_row[4] = {false, false, false, false};
        for (const AmountStep& st : amount_steps(type))
            if (st.src_row >= 0) source_row[st.src_row] = true;
        for (size_t g = 0; g < rows.size();) {
            size_t e = g;
            while (e < rows.size() && rows[e].first == rows[g].first) ++e;
            // The group's rows (at most `count`); missing ones added at the end now, as zeros with
            // the group's declarant and type.
            std::vector<long> at;
            for (size_t k = g; k < e && static_cast<int>(at.size()) < count; ++k) at.push_back(rows[k].second);
            while (static_cast<int>(at.size()) < count) {
                const long n = t.add();
                t.order.push_back(n);
                char* d = t.row(n);
                for (int v = 1; v <= slots; ++v) std::memcpy(cell(d, v), zero[v - 1].data(), width(v));
                const table::Field& ef = td.fields()[temp];
                std::memcpy(d + ef.offset, t.row(rows[g].second) + ef.offset, static_cast<size_t>(ef.width));
                td.put_text(d, tap, type);
                at.push_back(n);
            }
            // Values the previous year's rows did not have read as 0.
            for (long r : at)
                for (int v = last - 1; v <= slots; ++v) {
                    char* c = cell(t.row(r), v);
                    if (std::all_of(c, c + width(v), [](char ch) { return ch == ' '; }))
                        std::memcpy(c, zero[v - 1].data(), width(v));
                }
            // The steps of the type, every value moved read from the rows as they were (a copy of
            // the rows values are taken from).
            old.resize(static_cast<size_t>(count) * rl);
            for (int r = 0; r < count; ++r)
                if (source_row[r]) std::memcpy(old.data() + static_cast<size_t>(r) * rl, t.row(at[r]), rl);
            for (const AmountStep& st : amount_steps(type))
                for (int v = st.from; v <= st.to && v <= slots; ++v) {
                    const int src_v = st.src_from + (v - st.from);
                    const char* from = st.src_row < 0 || src_v > slots
                                           ? zero[v - 1].data()
                                           : cell(old.data() + static_cast<size_t>(st.src_row) * rl, src_v);
                    std::memcpy(cell(t.row(at[st.row]), v), from, width(v));
                }
            g = e;
        }
    }
    return true;
}

// Opens the four program tables shared in their areas with the index files that are there.
bool reopen_program_tables(table::Workspace& w, std::string& why) {
    bool good = true;
    for (const auto& t : model::kTables) {
        w.select(t.area);
        table::Area& a = w.cur();
        bool ok = a.use(platform::resolve(t.file), t.alias, table::OpenMode::Shared) &&
                  a.index_add(platform::resolve(t.index), t.key);
        if (!ok && good) {
            why = std::string(t.file) + ": " + w.message();
            good = false;
        }
    }
    w.select(model::kEmpre.alias);
    return good;
}

// Ends the import: every table closed and the program's four opened shared again.
ImportResult finish(table::Workspace& w, ImportResult result, std::string& why) {
    // The areas hold tables the import only read (its writes go to the work folder): a closing
    // error is told, and an import put in place is then not reported done.
    const bool closed = w.close_all();
    if (!closed && why.empty()) why = w.message();
    if (!closed && result == ImportResult::Done) result = ImportResult::Failed;
    w.set_deleted_hidden(true);
    std::string reopen_why;
    if (!reopen_program_tables(w, reopen_why)) {
        if (why.empty()) why = reopen_why;
        return result == ImportResult::Done ? ImportResult::Failed : result;
    }
    // Tables just opened hold no pending row: the unlock writes nothing.
    (void)w.unlock_all();
    return result;
}

void remove_work_folder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Whether a file of the program directory can be replaced by a new one: nothing there, or a file
// (not a folder) in a directory we can write.
bool replaceable(const std::string& dos, std::string& why) {
    std::error_code ec;
    const std::string p = platform::resolve(dos);
    if (fs::is_directory(fs::symlink_status(p, ec))) return unchanged(why, dos + " cannot be created: a folder has that name");
    if (::access(platform::program_dir().c_str(), W_OK | X_OK) != 0)
        return unchanged(why, dos + " cannot be created: " + std::strerror(errno));
    return true;
}

}  // namespace

bool finish_interrupted_import(std::string& why) {
    const std::string marker = platform::resolve(kMarker);
    if (!table::finish_replacement(marker, why)) return false;
    std::error_code ec;
    if (fs::exists(platform::resolve(kWorkFolder), ec)) remove_work_folder(platform::resolve(kWorkFolder));
    return true;
}

ImportResult import_previous_year(table::Workspace& w, const std::string& dir, MemStore& settings, std::string& why) {
    why.clear();
    if (check_directory(dir) != DirCheck::Ok) {
        why = "directory check failed";
        return ImportResult::Unchanged;
    }
    w.set_deleted_hidden(true);
    // This year's tables, all three exclusively, before anything is built: nobody else may use
    // them until the new ones are in place.
    for (const auto& t : model::kTables)
        if (!w.area(t.area)->close()) {
            why = std::string(t.file) + ": " + w.message();
            return finish(w, ImportResult::Unchanged, why);
        }
    std::vector<table::FieldDef> layout[4];
    for (const auto& t : {model::kEmpre, model::kCarac, model::kDatos}) {
        w.select(t.area);
        if (!w.cur().use(platform::resolve(t.file), t.alias, table::OpenMode::Exclusive)) {
            bool busy = w.error() == table::Err::InUse;
            why = std::string(t.file) + ": " + w.message();
            return finish(w, busy ? ImportResult::Busy : ImportResult::Unchanged, why);
        }
        layout[t.area - 1] = defs_of(w.cur().file()->fields());
    }
    // Everything that can fail is tried before anything is put in place.
    const std::string work = platform::resolve(kWorkFolder);
    auto give_up = [&] {
        remove_work_folder(work);
        return finish(w, ImportResult::Unchanged, why);
    };
    for (const char* f : {"TLVEMPRE.DBF", "TLVCARAC.DBF", "TLVDATOS.DBF", "TLVEMPRE.NDX", "TLVCARAC.NDX", "TLVDATOS.NDX",
                          "LIBROS.DBF", kSettingsFile})
        if (!replaceable(f, why)) return give_up();
    remove_work_folder(work);
    std::error_code ec;
    if (!fs::create_directory(work, ec)) {
        why = work + ": " + ec.message();
        return give_up();
    }
    Source s_empre, s_carac, s_datos;
    bool busy = false;
    if (!read_source(dir, "TLVEMPRE.DBF", s_empre, why, busy) || !read_source(dir, "TLVCARAC.DBF", s_carac, why, busy) ||
        !read_source(dir, "TLVDATOS.DBF", s_datos, why, busy, false)) {
        if (!busy) return give_up();
        remove_work_folder(work);
        return finish(w, ImportResult::Busy, why);
    }
    Target empre, carac, datos, libros;
    if (!make_target(work, model::kEmpre.file, layout[model::kEmpre.area - 1], empre, why) ||
        !make_target(work, model::kCarac.file, layout[model::kCarac.area - 1], carac, why) ||
        !make_target(work, model::kDatos.file, layout[model::kDatos.area - 1], datos, why) ||
        !build_empre(s_empre, empre, why) || !build_libros(work, empre, libros, why) || !build_carac(s_carac, carac, why) ||
        !build_datos(s_datos, datos, why))
        return give_up();
    const bool sync = settings.text("MMEMDOS") == "-";
    if (!write_target(empre, sync, why) || !write_target(carac, sync, why) || !write_target(datos, sync, why) ||
        !write_target(libros, sync, why))
        return give_up();
    // The indexes, each built once from its complete table.
    std::vector<std::unique_ptr<table::Ndx>> indexes;
    std::vector<table::Move> moves;
    for (auto [t, def] : {std::pair<Target*, model::TableDef>{&empre, model::kEmpre}, {&carac, model::kCarac}, {&datos, model::kDatos}}) {
        table::Err e;
        std::string m;
        const std::string key = def.key;
        const std::string name = spelled(def.index);
        auto x = table::Ndx::build(work + "/" + name, *t->dbf, key, t->rows(), t->order.empty() ? nullptr : t->order.data(), e, m);
        if (!x || (sync && !x->sync())) {
            why = name + ": " + (x ? std::string(std::strerror(errno)) : m);
            return give_up();
        }
        indexes.push_back(std::move(x));
        moves.push_back({std::string(kWorkFolder) + "/" + name, name});
    }
    // The settings: the previous year's when there are any (with the start-up corrections), and the
    // directory used.
    MemStore next = settings;
    if (fs::is_regular_file(source_path(dir, "TLVMEMOR.MEM"), ec) && !mem_restore(next, "\\" + dir + "\\TLVMEMOR.MEM")) {
        why = "\\" + dir + "\\TLVMEMOR.MEM: cannot be read";
        return give_up();
    }
    settings_corrections(next);
    std::string dirant = dir;
    dirant.resize(8, ' ');
    next.set_text("MMEMDIRANT", dirant);
    const std::string mem_name = spelled(kSettingsFile);
    {
        const std::string bytes = mem_encode(next);
        namespace os = table::os;
        const int fd = os::ops().open((work + "/" + mem_name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        bool good = fd >= 0 && os::write_at(fd, bytes.data(), bytes.size(), 0) && (!sync || os::ops().fsync(fd) == 0);
        if (fd >= 0 && os::ops().close(fd) != 0) good = false;
        if (!good) {
            why = mem_name + ": cannot be written";
            return give_up();
        }
    }
    // Nobody may open the new tables before they are all in place.
    for (Target* t : {&empre, &carac, &datos})
        if (!table::hold_exclusive(*t->dbf)) {
            why = t->name + ": in use";
            return give_up();
        }
    for (Target* t : {&empre, &carac, &datos, &libros}) {
        moves.push_back({std::string(kWorkFolder) + "/" + t->name, t->name});
        // A new table comes with its own (empty) journal; LIBROS.DBF is not the program's to write.
        const std::string jnl = table::Dbf::journal_path(t->name);
        if (t != &libros && fs::exists(work + "/" + jnl, ec)) moves.push_back({std::string(kWorkFolder) + "/" + jnl, jnl});
    }
    moves.push_back({std::string(kWorkFolder) + "/" + mem_name, mem_name});
    // Put in place as one step; from here on the new data is the data.
    const bool placed = table::replace_files(platform::resolve(kMarker), moves, why);
    // The old tables go. They were only read, and are replaced already (or are being kept, when the
    // replacement did not go in): an error closing them changes nothing of the result.
    (void)w.close_all();
    indexes.clear();
    for (Target* t : {&empre, &carac, &datos, &libros}) t->dbf.reset();
    if (!placed) {
        std::string again;
        if (table::finish_replacement(platform::resolve(kMarker), again)) {
            why.clear();
        } else {
            // Not even the marker went in: nothing changed.
            if (!fs::exists(platform::resolve(kMarker), ec)) return give_up();
            return finish(w, ImportResult::Failed, why);
        }
    }
    remove_work_folder(work);
    settings = next;
    ImportResult result = finish(w, ImportResult::Done, why);
    if (result == ImportResult::Done && settings.text("MMEMDOS") == "-" && !w.commit_all()) {
        why = w.message();
        result = ImportResult::Failed;
    }
    return result;
}

}  // namespace tlv::admin
