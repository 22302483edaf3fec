// Helpers of the tests of the return and accounts views: a declarant with every record of every
// type filled to the full width of its fields (or with none), and a page run on one target with
// what it wrote, row by row, and the captions it consumed.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "model/catalog.h"
#include "model/declarant.h"
#include "model/records.h"
#include "program.h"
#include "pages/visso.h"
#include "runtime/console/console.h"
#include "runtime/console/cp850.h"
#include "runtime/console/keys.h"
#include "runtime/device/device.h"
#include "runtime/platform/platform.h"

namespace pages_test {

using namespace tlv;

constexpr int kN = 42;

enum class Data { None, Cooperative, Transparent };

inline std::string full(const std::string& s, size_t n) {
    std::string t = s;
    while (t.size() < n) t += s;
    t.resize(n);
    return t;
}

// The screen shows the output device (the application installs the same hooks).
inline void screen_hooks() {
    output().set_screen_hooks([](int row, int col) { console().set_pos(row, col); },
                              [](const std::string& text) { console().write(text); });
}

// The declarant kN: its EMPRE row (every field filled to its width) and, unless `data` is None,
// a row of every record type with every slot filled and every text field to its width; the working
// arrays and flags loaded from them; finished (ESTADO "- ", CUENTA and MEMORIA "- ").
inline void make_declarant(Data data) {
    table::Workspace& w = db();
    w.select("EMPRE");
    ASSERT_TRUE(w.ADDREC(0));
    table::Area& a = w.cur();
    a.put_num("NUMERO", kN);
    for (const auto& f : model::empre_fields()) {
        if (f.type != 'C' || std::string(f.name) == "ESTADO" || std::string(f.name) == "CUENTA" ||
            std::string(f.name) == "MEMORIA" || std::string(f.name) == "CARACTER")
            continue;
        a.put_text(f.name, full(cp("ÑANDÚ Y CÍA "), static_cast<size_t>(f.width)));
    }
    a.put_text("NIF", "B12345674");
    a.put_text("PERINI", "20190101");
    a.put_text("PERFIN", "20191231");
    a.put_text("ESTADO", "- ");
    a.put_text("CUENTA", "- ");
    a.put_text("MEMORIA", "- ");
    prog().MREGISLIS = a.recno();
    EXPECT_TRUE(a.unlock());
    prog().MNUMERO = kN;
    prog().MNOMBRE = a.text("NOMBRE");
    if (data != Data::None) {
        using namespace model;
        // Every slot of every amount record: a distinct amount (the fourth digit from the cents
        // names the row, the slot the rest).
        for (const AmountType& t : amount_types()) {
            std::vector<Slots> rows;
            for (int r = 0; r < t.rows; ++r) {
                Slots s(static_cast<size_t>(t.slots[r]), 0.0);
                for (int k = 1; k <= t.slots[r]; ++k) at(s, k) = 1000.0 * k + 100.0 * r + 0.25;
                rows.push_back(s);
            }
            ASSERT_TRUE(write_amounts(w, kN, t.type, rows)) << t.type;
        }
        // Text records: every field of every layout filled.
        auto filled = [](const TextLayout& l, std::function<void(TextRow&)> adjust = {}) {
            TextRow r(l);
            for (const TextField& f : l.fields) {
                if (f.kind == FieldKind::Text) r.set_text(f, full("ABCDEFGHIJKLMNOPQRSTUVWXYZ", static_cast<size_t>(f.width)));
                if (f.kind == FieldKind::Num || f.kind == FieldKind::NumBlankZero) {
                    double v = 9;
                    while (number_fits(v * 10 + 9, f)) v = v * 10 + 9;
                    EXPECT_TRUE(r.set_num(f, v));
                }
                if (f.kind == FieldKind::Date) r.set_date(f, Date::from_ymd(2019, 12, 31));
            }
            if (adjust) adjust(r);
            return r.str();
        };
        const bool coop = data == Data::Cooperative;
        auto i3 = filled(carac::I3_FIRST, [coop](TextRow& r) {
            for (int n = 2; n <= 23; ++n) r.set_text(carac::i3_flag(n), "+");
            r.set_text(carac::i3_flag(8), "1");
            r.set_text(carac::i3_flag(22), "2");
            r.set_text("REGIME", coop ? "4" : "3");
            r.set_text("TYPE", coop ? "1" : "3");
            EXPECT_TRUE(r.set_num("COOPRATE", 20));
            for (int i = 1; i <= 4; ++i) r.set_text(carac::i3_staff(i), " 12.50");
        });
        ASSERT_TRUE(write_texts<tlv::model::I3>(w, kN, {i3, filled(carac::I3_STAFF)}));
        ASSERT_TRUE(write_texts<tlv::model::I2>(w, kN, {filled(carac::I2), filled(carac::I2)}));
        std::vector<std::string> officers;
        for (const char* office : {"1", "R", "0", " ", "2", "3", "4", "5"}) {
            officers.push_back(filled(carac::I4_OFFICER, [office](TextRow& r) {
                r.set_text("OFFICE", office);
                r.set_text("SIGNSTAX", "+");
                r.set_text("SIGNSCERT", "+");
                r.set_text("PERSON", "F");
            }));
            officers.push_back(filled(carac::I4_OFFICE));
        }
        ASSERT_TRUE(write_texts<tlv::model::I4>(w, kN, officers));
        std::vector<std::string> p1, p2, t1;
        for (int i = 0; i < 7; ++i) p1.push_back(filled(carac::P1));
        for (int i = 0; i < 7; ++i) p2.push_back(filled(carac::P2));
        for (int i = 0; i < 13; ++i)
            t1.push_back(filled(carac::T1, [](TextRow& r) { EXPECT_TRUE(r.set_num("PERCENT", 5.1234)); }));
        ASSERT_TRUE(write_texts<tlv::model::P1>(w, kN, p1));
        ASSERT_TRUE(write_texts<tlv::model::P2>(w, kN, p2));
        ASSERT_TRUE(write_texts<tlv::model::T1>(w, kN, t1));
        ASSERT_TRUE(write_texts<tlv::model::VI>(w, kN, {filled(carac::VI)}));
        ASSERT_TRUE(write_texts<tlv::model::GR>(w, kN, {filled(carac::GR_1), filled(carac::GR_2)}));
        ASSERT_TRUE(write_texts<tlv::model::FU>(w, kN, {filled(carac::FU_1, [](TextRow& r) { r.set_text("KIND", "B"); }), filled(carac::FU_2)}));
        std::vector<std::string> ig(8, filled(carac::IG));
        ASSERT_TRUE(write_texts<tlv::model::IG>(w, kN, ig));
        ASSERT_TRUE(write_texts<tlv::model::CE>(w, kN, {filled(carac::CE)}));
        ASSERT_TRUE(write_texts<tlv::model::CJ>(w, kN,
                                {filled(carac::CJ_HEADER, [](TextRow& r) {
                                     r.set_text("MODEL", "4");
                                     r.set_text("CONVOCATION", "2");
                                 }),
                                 filled(carac::CJ_LINE), filled(carac::CJ_LINE), filled(carac::CJ_LINE), filled(carac::CJ_LINE)}));
    }
    model::load_declarant(w, kN, prog().D);
}

// What a page run wrote.
struct PageRun {
    std::vector<std::string> rows;   // the print file's rows (code page 850), or the screen's at the end
    std::map<std::pair<std::string, int>, int> row_of;   // (key, caption line) -> row it was written at
    int consumed = 0;                // caption lines of the page's block consumed at the end
    int size = 0;                    // caption lines of that block
    int forced = 0;                  // screenfuls ended because the rows ran out
    int pauses = 0;                  // keys asked for at the screen's pauses
    std::vector<std::string> problems;   // captions written under a figure (screen)
    bool ok = true;                  // the page's own result
    std::string bytes;               // the printer's bytes (print file or port)
};

// Blocks of captions a page must use: each key with the caption line it ends at (0: its last).
using CaptionBlocks = std::vector<std::pair<const char*, int>>;

// Every block is there and was used up to the line it ends at.
inline void expect_blocks_reached(const std::string& what, const CaptionBlocks& blocks) {
    for (const auto& [key, end] : blocks) {
        Captions& c = view_output().captions;
        const int size = c.size_of(key);
        EXPECT_GT(size, 0) << what << ": block \"" << key << "\" missing";
        EXPECT_EQ(c.reached(key), end ? end : size) << what << ": block \"" << key << "\"";
    }
}

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> split_rows(const std::string& bytes) {
    std::vector<std::string> rows;
    size_t a = 0;
    for (;;) {
        const size_t b = bytes.find("\r\n", a);
        rows.push_back(bytes.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 2;
    }
    return rows;
}

// Runs the page routine on the target. On the screen every pause is answered with Enter and, at
// each, every caption shown is compared with its row: a figure may only lie on blanks of its
// caption. In the print file the rows are split at CR LF (the header is row 0).
inline PageRun run_page(tlvtest::ProgramFixture& pf, ViewTarget target, const std::function<bool()>& page,
                        const std::string& file = "PAGES.TXT") {
    PageRun run;
    ViewOutput& o = view_output();
    struct Shown {
        int row;
        std::string caption;
    };
    std::vector<Shown> shown;
    auto check = [&] {
        for (const Shown& s : shown) {
            const std::string now = console().screen().text_at(s.row, 1, pages::kCaptionWidth);
            for (size_t i = 0; i < s.caption.size() && i < now.size(); ++i)
                if (now[i] != s.caption[i] && s.caption[i] != ' ') {
                    run.problems.push_back("row " + std::to_string(s.row) + ": " + cp850_to_utf8(s.caption));
                    break;
                }
        }
        shown.clear();
    };
    auto& backend = static_cast<MemoryBackend&>(console().backend());
    backend.set_exhausted_handler([&]() -> int {
        ++run.pauses;
        check();
        return key::kEnter;
    });
    prog().MOPCION = target == ViewTarget::Screen ? "2" : "3";
    const std::string path = pf.path(file);
    std::filesystem::remove(path);
    std::filesystem::remove(pf.path("LPT1.OUT"));
    EXPECT_TRUE(view_begin(target, file));
    view_page_header("PAGINA");
    o.on_caption = [&](int row, int line, const std::string& caption) {
        run.row_of[{o.captions.key(), line}] = row;
        if (target == ViewTarget::Screen) shown.push_back({row, caption});
    };
    run.ok = page();
    o.on_caption = nullptr;
    run.consumed = o.captions.consumed();
    run.size = o.captions.size();
    run.forced = o.forced_pauses;
    if (target == ViewTarget::Screen) {
        check();
        for (int r = 0; r < 25; ++r) run.rows.push_back(console().screen().text_at(r, 0, 80));
    } else {
        view_page_break();
        SET_PRINTER_TO("");
        SET_DEVICE(OutDevice::Screen);
        run.bytes = read_bytes(target == ViewTarget::File ? path : platform::headless_printer_file());
        run.rows = split_rows(run.bytes);
    }
    backend.set_exhausted_handler({});
    return run;
}

// The text at (row, col) of a run's rows, n characters (blanks past the end).
inline std::string at(const PageRun& r, int row, int col, int n) {
    if (row < 0 || row >= static_cast<int>(r.rows.size())) return std::string(static_cast<size_t>(n), ' ');
    std::string s = r.rows[static_cast<size_t>(row)];
    s.resize(static_cast<size_t>(col + n), ' ');
    return s.substr(static_cast<size_t>(col), static_cast<size_t>(n));
}

}  // namespace pages_test
