/*
 * Builds each page of the annual accounts as a list of lines and hands it to show_lines, which
 * writes it to the screen, the printer or the print file. A page first names its block of captions
 * with page_key; line() calls then take captions from that block in order, bare() lines take none,
 * and captions(n) emits n of them with no fields. F_VISCUM1 walks kNotes, alternating screenfuls
 * of "ME" captions with the notes' tables, each of which switches to its own block while the
 * notes' caption state is saved and put back around it. accounts_view_menu ties the pages to keys,
 * asks for the presentation kind before the certificate, and sends the S and T keys to DEPOSDIG.
 */
#include "accounts/view.h"

#include <algorithm>

#include "accounts/deposit.h"
#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "model/records.h"
#include "model/view.h"
#include "pages/lines.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/trim.h"

namespace tlv {

namespace {

using namespace model;
using pagelines::amount_at;
using pagelines::Builder;
using pagelines::text_at;
using Fields = std::vector<pages::Field>;

// Texts joined with one blank, each without its surrounding blanks (empty ones left out).
std::string joined(std::initializer_list<std::string> parts) {
    // Each part is trimmed before the emptiness test, so a part made only of blanks adds nothing;
    // e.g. {" MADRID ", "", "5"} gives "MADRID 5".
    std::string out;
    for (const std::string& p : parts) {
        const std::string t = ALLTRIM(p);
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

// A fresh view of the declarant numbered MNUMERO over the working data D, built on every call so
// that it always follows the current declarant.
model::DeclarantView declarant() { return model::DeclarantView(db(), static_cast<int>(prog().MNUMERO), prog().D); }

// The pages of the accounts may also be printed from outside the view (the deposit documents):
// they then take the device as they find it.
struct Adopt {
    // The flag view_adopt returns is handed back to view_release when the page's scope ends, on
    // every return path, early ones included.
    bool adopted = view_adopt();
    ~Adopt() { view_release(adopted); }
};

// ---------------------------------------------------------------- the notes' tables

// A notes table: its two rows (current year, previous year), figures at columns 49 and 65.
class NotesTable {
public:
    template <class R>
    explicit NotesTable(R) {
        // Row 0 of the table's amounts is the current year and row 1 the previous one; a row that
        // is not there becomes a default Slots.
        const std::vector<Slots> rows = read_amounts<R>(db(), static_cast<int>(prog().MNUMERO));
        cur_ = rows.size() > 0 ? rows[0] : Slots();
        prev_ = rows.size() > 1 ? rows[1] : Slots();
    }
    // slot gives one field per year; current gives only the year's column; sum adds slots a to b
    // of each year with sum_r2, so sum(1, 3) covers slots 1, 2 and 3.
    Fields slot(int k) const { return {amount_at(kCur, at(cur_, k)), amount_at(kPrev, at(prev_, k))}; }
    Fields current(int k) const { return {amount_at(kCur, at(cur_, k))}; }
    Fields sum(int a, int b) const { return {amount_at(kCur, sum_r2(cur_, a, b)), amount_at(kPrev, sum_r2(prev_, a, b))}; }

private:
    static constexpr int kCur = 49, kPrev = 65;
    Slots cur_, prev_;
};

// The name of an office from the list of offices: codes 1-9 are its entries 1-9, "0" entry 10,
// blank entry 11 and "R" entry 12.
std::string office_name(const std::string& code) {
    // The position of the code's first character in codes is the zero-based index into A_CARGO:
    // "0" sits at 9, so it reads names[9], the tenth entry. An empty code, a code not in the list
    // or an index past the end of the names gives an empty name.
    static const std::string codes = "1234567890 R";
    const std::vector<std::string>& names = prog().A_CARGO;
    const size_t entry = code.empty() ? std::string::npos : codes.find(code[0]);
    return entry != std::string::npos && entry < names.size() ? names[entry] : std::string();
}

// The page of notes table R (its captions under the same key).
template <class R>
bool table_page(int skip, const std::function<void(Builder&, const NotesTable&)>& build) {
    // The key is set before the skip, so the skipped lines are those of R's block; e.g. F_V_MP11
    // skips 17 lines and starts at the block's 18th.
    page_key(R::code);
    view_output().captions.skip(skip);
    const NotesTable t(R{});
    Builder b;
    build(b, t);
    return show_lines(b.done());
}

}  // namespace

bool F_V_MP3() {
    page_key("pe");
    // The profit and loss captions of "pe" are passed over, so only the distribution's captions
    // follow.
    view_output().captions.skip(kProfitCaptions);
    return show_lines(distribution_lines(prog().D, true));
}

bool F_V_MP5() {
    return table_page<M1>(0, [](Builder& b, const NotesTable& t) {
        b.line();
        // Three blocks of eleven slots (base 0, 11 and 22 give 1-11, 12-22 and 23-33), each split
        // 3+4+4 with a subtotal line after each group; for base 11 the subtotals are 12..14,
        // 15..18 and 19..22.
        for (int base = 0; base <= 22; base += 11) {
            b.line();
            for (int k = 1; k <= 3; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 1, base + 3));
            for (int k = 4; k <= 7; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 4, base + 7));
            for (int k = 8; k <= 11; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 8, base + 11)).pause();
        }
        b.line();
        // Slots 34 to 39 carry only the current year's figure.
        for (int k = 34; k <= 39; ++k) b.line(t.current(k));
        b.pause();
    });
}

bool F_V_MP6() {
    return table_page<M2>(0, [](Builder& b, const NotesTable& t) {
        b.line();
        // Three blocks of six slots (1-6, 7-12, 13-18), each made of two groups of three with
        // their subtotal, the groups headed by two and by three caption lines.
        for (int base = 0; base <= 12; base += 6) {
            b.captions(2);
            for (int k = 1; k <= 3; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 1, base + 3));
            b.captions(3);
            for (int k = 4; k <= 6; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 4, base + 6)).pause();
        }
        b.captions(3);
        // Slots 19 to 40 follow without subtotals, split over two screenfuls.
        for (int k = 19; k <= 29; ++k) b.line(t.slot(k));
        b.pause();
        b.captions(2);
        for (int k = 30; k <= 40; ++k) b.line(t.slot(k));
        b.pause();
    });
}

bool F_V_MP7() {
    return table_page<M3>(0, [](Builder& b, const NotesTable& t) {
        b.line();
        // Slots 1 to 12 in pairs, each pair followed by its sum; base 8 shows 9, 10, sum 9..10,
        // then 11, 12, sum 11..12.
        for (int base = 0; base <= 8; base += 4) {
            b.captions(2);
            b.line(t.slot(base + 1)).line(t.slot(base + 2)).line(t.sum(base + 1, base + 2));
            b.captions(3);
            b.line(t.slot(base + 3)).line(t.slot(base + 4)).line(t.sum(base + 3, base + 4)).pause();
        }
        // Blocks of eight slots from 13 (13-20, 21-28, 29-36): after the first five comes the sum
        // of the block's sixth and seventh slots, then its slots six to eight and the block's
        // total; for base 12 that is sum 18..19 and total 13..20.
        for (int base = 12; base <= 28; base += 8) {
            b.captions(2);
            for (int k = 1; k <= 5; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 6, base + 7));
            for (int k = 6; k <= 8; ++k) b.line(t.slot(base + k));
            b.line(t.sum(base + 1, base + 8)).pause();
        }
    });
}

bool F_V_MP10() {
    return table_page<M4>(0, [](Builder& b, const NotesTable& t) {
        b.line();
        // Each group's totals come before its slots: 1..4 and 1..3 ahead of slots 1-4, 5..8 and
        // 5..7 ahead of 5-8, and 9..10 ahead of 9-11.
        b.line(t.sum(1, 4)).line(t.sum(1, 3));
        for (int k = 1; k <= 4; ++k) b.line(t.slot(k));
        b.line(t.sum(5, 8)).line(t.sum(5, 7));
        for (int k = 5; k <= 8; ++k) b.line(t.slot(k));
        b.line(t.sum(9, 10));
        for (int k = 9; k <= 11; ++k) b.line(t.slot(k));
        b.pause();
    });
}

bool F_V_MP11() {
    return table_page<M4>(17, [](Builder& b, const NotesTable& t) {
        b.captions(2);
        // table_page has already skipped the block's first 17 caption lines; slots 13 to 17
        // follow, with the sum of 15 to 17 last.
        b.line(t.slot(13)).line(t.slot(14));
        b.captions(2);
        b.line(t.slot(15)).line(t.slot(16)).line(t.slot(17)).line(t.sum(15, 17)).pause();
    });
}

bool F_V_MP12() {
    return table_page<M5>(0, [](Builder& b, const NotesTable& t) {
        b.line();
        // Two blocks (base 0 and 6) of six slots; in each, the sum of the second and third slot
        // comes before them, as does the sum of the fifth and sixth. Base 6 gives 7, sum 8..9, 8,
        // 9, 10, sum 11..12, 11, 12.
        for (int base = 0; base <= 6; base += 6) {
            b.line();
            b.line(t.slot(base + 1)).line(t.sum(base + 2, base + 3)).line(t.slot(base + 2)).line(t.slot(base + 3));
            b.line(t.slot(base + 4)).line(t.sum(base + 5, base + 6)).line(t.slot(base + 5)).line(t.slot(base + 6)).pause();
        }
    });
}

bool F_V_MP13() {
    return table_page<M5>(19, [](Builder& b, const NotesTable& t) {
        b.captions(2);
        // Slots 13 to 19 and their total, after 19 skipped caption lines.
        for (int k = 13; k <= 19; ++k) b.line(t.slot(k));
        b.line(t.sum(13, 19)).pause();
    });
}

bool F_V_MP15() {
    // The caption of the entry screen's column heads (its third line) is not the page's.
    page_key(M6::code);
    const NotesTable t(M6{});
    Builder b;
    b.captions(2);
    b.skip(1);
    // The single row's two figures move from the usual columns 49 and 65 to 42 and 61.
    Fields f = t.slot(1);
    f[0].col = 42;
    f[1].col = 61;
    b.line(f).pause();
    return show_lines(b.done());
}

// ---------------------------------------------------------------- the notes

namespace {

// The notes: screenfuls of captions and the tables between them.
struct NotesStep {
    int captions;             // a screenful of captions; 0: the table
    bool (*table)();
    int blank_rows_on_paper;  // rows left blank before the table on paper
};

// Read in order by F_VISCUM1: a step with captions shows that many "ME" lines as one screenful,
// and a step with zero runs its table. Only F_V_MP13's step leaves rows blank on paper, two of
// them.
constexpr NotesStep kNotes[] = {
    {19, nullptr, 0}, {19, nullptr, 0}, {17, nullptr, 0}, {18, nullptr, 0}, {19, nullptr, 0}, {0, F_V_MP3, 0},
    {18, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0},
    {19, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0}, {13, nullptr, 0}, {0, F_V_MP5, 0},
    {19, nullptr, 0}, {9, nullptr, 0}, {0, F_V_MP6, 0},
    {18, nullptr, 0}, {19, nullptr, 0}, {19, nullptr, 0}, {18, nullptr, 0}, {0, F_V_MP7, 0},
    {19, nullptr, 0}, {10, nullptr, 0}, {0, F_V_MP10, 0},
    {4, nullptr, 0}, {0, F_V_MP11, 0},
    {16, nullptr, 0}, {0, F_V_MP12, 0},
    {7, nullptr, 0}, {0, F_V_MP13, 2},
    {7, nullptr, 0}, {6, nullptr, 0}, {0, F_V_MP15, 0},
};
// The "ME" lines that the company header of F_VISCUM1 takes before the first step.
constexpr int kNotesCompanyCaptions = 12;

constexpr int notes_captions() {
    int n = kNotesCompanyCaptions;
    for (const NotesStep& s : kNotes) n += s.captions;
    return n;
}
// 12 plus every step's captions must equal kNotesCaptions (458); changing one step's count or the
// header's stops the build until the constant agrees.
static_assert(notes_captions() == kNotesCaptions);

}  // namespace

bool F_VISCUM1() {
    Adopt adopt;
    ViewOutput& o = view_output();
    page_key("ME");
    // On screen the page area below the start row is cleared; on paper three rows are left blank
    // instead.
    if (o.target == ViewTarget::Screen)
        console().clear_region(kScreenStartRow + 1, 1, kScreenLastRow, pages::kCaptionWidth);
    else
        o.MLIN += 3;
    const DeclarantView dv = declarant();
    // The activity is the description of the first I2 row, blank when the declarant has no I2
    // rows; only its first 50 characters are printed.
    const std::string activity = dv.texts<I2>().empty() ? std::string() : dv.text<I2>().text(I2::description);
    // The postal code is trimmed inside its brackets: "MADRID", "28001", "C/", "MAYOR", "5" give
    // "MADRID (28001) C/ MAYOR 5". A blank code still leaves "()", which is not blank and so
    // stays.
    const std::string address = joined({dv.empre(empre::MUNIC), "(" + joined({dv.empre(empre::CODIGPOS)}) + ")", dv.empre(empre::CODIGVIA),
                                        dv.empre(empre::NOMBRVIA), dv.empre(empre::NUMERVIA)});
    Builder b;
    b.line();
    b.line({text_at(49, DTOC(dv.empre_date(empre::PERFIN)))});
    b.captions(3);
    b.line({text_at(13, dv.empre(empre::NOMBRE))});
    b.line({text_at(8, dv.empre(empre::NIF))});
    b.line({text_at(25, address)});
    b.line({text_at(6, dv.empre(empre::CNAE))});
    b.line();
    b.line({text_at(3, activity.substr(0, 50))});
    b.line().pause();
    // A false from show_lines ends the notes at once, and F_VISCUM1 passes that false to its
    // caller.
    if (!show_lines(b.done())) return false;
    for (const NotesStep& s : kNotes) {
        // A captions step is a page of its own: that many "ME" lines, with a pause at the end.
        if (s.captions > 0) {
            Builder text;
            text.captions(s.captions).pause();
            if (!show_lines(text.done())) return false;
            continue;
        }
        // On paper, the step's blank rows are added to the row counter before the table prints.
        if (o.target != ViewTarget::Screen) o.MLIN += s.blank_rows_on_paper;
        // Tables switch to their own caption blocks; the mark taken here puts the captions' state
        // back afterwards, so the next screenful of the notes continues where the last one
        // stopped.
        const Captions::Mark mark = o.captions.mark();
        const bool ok = s.table();
        o.captions.restore(mark);
        if (!ok) return false;
        // On screen each table is followed by a screenful that starts again at the top row.
        if (o.target == ViewTarget::Screen) o.MLIN = kScreenStartRow;
    }
    return true;
}

// ---------------------------------------------------------------- statements, report, officers

bool VISCU1() {
    page_key("b ");
    return show_lines(balance_lines(prog().D, true));
}

bool VISCU2() {
    page_key("pe");
    return show_lines(profit_lines(prog().D, true));
}

bool VISCUI() {
    page_key("IG");
    const DeclarantView dv = declarant();
    const Declarant& d = prog().D;
    constexpr int kCompanyCol = 20, kAmountCol = 55, kTextCol = 19;
    Builder b;
    b.line({text_at(kCompanyCol, dv.empre(empre::NOMBRE))});
    b.line({text_at(kCompanyCol, dv.empre(empre::NIF))});
    b.line({text_at(kCompanyCol, joined({dv.empre(empre::CODIGVIA), dv.empre(empre::NOMBRVIA), dv.empre(empre::NUMERVIA)}))});
    b.line({text_at(kCompanyCol, dv.empre(empre::PROVI))});
    b.line({text_at(kCompanyCol, dv.empre(empre::TOMO))});
    b.line({text_at(kCompanyCol, dv.empre(empre::FOLIO))});
    b.line({text_at(kCompanyCol, dv.empre(empre::HOJA))});
    b.line();
    // Elements 1, 5, 6 and 7 of A_RESU1 are each rounded to 2 decimals before adding, and the sum
    // is rounded again; the following line is element 1 of A_DIST1.
    b.line({amount_at(kAmountCol, r2(r2(at(d.A_RESU1, 1)) + r2(at(d.A_RESU1, 5)) + r2(at(d.A_RESU1, 6)) + r2(at(d.A_RESU1, 7))))});
    b.line({amount_at(kAmountCol, at(d.A_DIST1, 1))}).pause();
    // The report's lines, two after each of the last four captions.
    for (int pair = 0; pair < 4; ++pair) {
        b.line();
        // Pair p prints IG rows 2p and 2p+1, e.g. pair 3 prints rows 6 and 7; these are bare, so
        // the blank line() before them is the one that takes the caption.
        for (int i = 0; i < 2; ++i) b.bare({text_at(kTextCol, dv.text<IG>(static_cast<size_t>(2 * pair + i)).text(IG::line))});
    }
    return show_lines(b.done());
}

bool VISCUR() {
    const DeclarantView dv = declarant();
    Builder b;
    // No line of this page takes a caption of the screen-text table.
    auto free_line = [&b](Fields f) { b.bare(std::move(f)); };
    free_line({text_at(8, "COMPONENTES DEL ORGANO DE ADMINISTRACION Y AUDITORES EN SU CASO")});
    free_line({text_at(8, "BAJO FE DEL CERTIFICANTE (ART.330.2 RRM.)")});
    free_line({});
    free_line({text_at(1, "EMPRESA : " + dv.empre(empre::NOMBRE) + " N.I.F. " + dv.empre(empre::NIF))});
    free_line({});
    free_line({text_at(36, "*     C A R G O S          *INSCRIP.RGTRO.*")});
    free_line({text_at(1, cp("APELLIDOS Y NOMBRE                 *CARGO         F.NOMBR. DUR*TOMO  FOLIO Nº*"))});
    // I4 rows come in pairs: the officer at even index i and the office data at i+1. An officer
    // whose office code is one blank is left out, and a last officer without a data row prints
    // empty data.
    const auto& rows = dv.texts<I4>();
    int shown = 0;
    for (size_t i = 0; i < rows.size(); i += 2) {
        const Text<I4Officer> who(rows[i]);
        const std::string office = who.text(I4Officer::office);
        if (office == " ") continue;
        const Text<I4Office> data(i + 1 < rows.size() ? rows[i + 1] : std::string());
        free_line({text_at(1, who.text(I4Officer::name)), text_at(37, office_name(office)), text_at(51, data.text(I4Office::appointed)),
                   text_at(60, data.text(I4Office::term)), text_at(64, data.text(I4Office::volume)), text_at(70, data.text(I4Office::folio)),
                   text_at(76, data.text(I4Office::entry))});
        // A pause after every ten officers printed; skipped officers do not count.
        if (++shown % 10 == 0) b.pause();
    }
    free_line({});
    free_line({});
    free_line({text_at(10, "Firma del certificante")});
    return show_lines(b.done());
}

// ---------------------------------------------------------------- the certificate

void VISCUC() {
    Adopt adopt;
    page_key("CJ");
    const DeclarantView dv = declarant();
    const Program& p = prog();
    const auto& cj = dv.texts<CJ>();
    const Text<CJHeader> head(cj.empty() ? std::string() : cj[0]);
    auto cj_line = [&](size_t i) { return Text<CJLine>(i < cj.size() ? cj[i] : std::string()).text(CJLine::line); };
    // The model is one character of the header; the lambda tests it against strings of digits, and
    // a blank model matches none, so no case holds. Model '4', for instance, sets convened_sa and
    // audited.
    const char model = head.text(CJHeader::model_kind)[0];
    auto in = [model](const char* models) { return model != ' ' && std::string(models).find(model) != std::string::npos; };
    const bool universal = in("12"), convened_sa = in("34"), convened_sl = in("56"), single = in("78"), audited = in("2468");
    const std::string call = head.text(CJHeader::convocation);
    const double adopted = head.num(CJHeader::adopted_pct);
    auto date_text = [](Date d) { return d.empty() ? std::string() : DTOC(d); };
    // A zero amount or percentage prints as blank, as an empty date does in date_text.
    auto number = [](double v) { return v != 0 ? STR(v, 3) : std::string(); };

    Builder b;
    b.line({text_at(58, std::string("MODELO (C") + model + ")")});
    b.line();
    // The signatories: the officers who sign the certificate, with their offices.
    const auto& rows = dv.texts<I4>();
    int signing = 0;
    // Only officers whose signs_cert mark is "+" are listed, the first with "D. " and each later
    // one with "y don ", names right-trimmed.
    for (size_t i = 0; i < rows.size(); i += 2) {
        const Text<I4Officer> who(rows[i]);
        if (who.text(I4Officer::signs_cert) != "+") continue;
        std::string name = who.text(I4Officer::name);
        name = RTRIM(name);
        b.bare({text_at(3, (signing++ == 0 ? "D. " : "y don ") + name), text_at(50, office_name(who.text(I4Officer::office)))});
    }
    b.line();   // caption: the office of the signatories
    b.line({text_at(3, dv.empre(empre::NOMBRE)), text_at(53, dv.empre(empre::NIF))});
    b.captions(3);
    // The meeting.
    b.when(universal, false).line();
    b.when(convened_sa || convened_sl, false).line();
    b.when(single, false).line();
    b.always().line({text_at(24, date_text(dv.text<CE>().date(CE::meeting))), text_at(36, head.text(CJHeader::place))});
    b.when(convened_sa, false);
    b.line({text_at(49, head.text(CJHeader::newspaper))});
    b.line({text_at(16, date_text(head.date(CJHeader::news_date))), text_at(52, date_text(head.date(CJHeader::gazette_date)))});
    b.when(convened_sl, false);
    b.line();
    b.line({text_at(6, cj_line(3))});
    // Convocation "2" takes the second of these two lines; any other value takes the first.
    b.when(convened_sa && call != "2", false).line();
    b.when(convened_sa && call == "2", false).line();
    b.when(convened_sl, false).line();
    b.when(convened_sa || convened_sl, false);
    b.line({text_at(24, number(head.num(CJHeader::present))), text_at(60, number(head.num(CJHeader::present_pct)))});
    b.line({text_at(8, number(head.num(CJHeader::represented))), text_at(48, number(head.num(CJHeader::represented_pct)))});
    b.when(universal, false).captions(2);
    b.always().line().pause();
    // The approval.
    b.when(!dv.texts<IG>().empty(), false).line();
    // An adopted share of exactly 100 takes one line; any other value takes the next one, which
    // prints the figure.
    b.when(adopted == 100, false).line();
    b.when(adopted != 100, false).line({text_at(22, number(adopted))});
    b.when(audited, false);
    b.line();
    b.line({text_at(19, number(head.num(CJHeader::audit_first))), text_at(28, number(head.num(CJHeader::audit_last)))});
    b.when(!audited, false).line();
    b.always();
    b.line();
    b.line({text_at(6, cj_line(1))});
    b.line({text_at(6, cj_line(2))});
    b.when(convened_sa, false);
    b.line();
    b.line({text_at(6, cj_line(3))});
    b.line({text_at(6, cj_line(4))});
    // The presentation kind chosen before the page: "2" takes the second line, any other value the
    // first.
    b.when(p.MDEPODIGI != "2", false).line();
    b.when(p.MDEPODIGI == "2", false).line();
    b.always();
    const Text<I3First> i3 = dv.text<I3First>();
    b.line();
    // The drawn-up date comes from the first I3 row and is blank when the declarant has no I3
    // rows.
    b.line({text_at(16, dv.texts<I3>().empty() ? std::string() : date_text(i3.date(I3First::drawn_up)))});
    b.line();
    b.line();
    b.line({text_at(3, dv.empre(empre::MUNIC)), text_at(33, date_text(head.date(CJHeader::signed_on)))});
    b.captions(4).pause();

    show_lines(b.done());
}

// ---------------------------------------------------------------- the menu

ViewMenu accounts_view_menu() {
    ViewMenu m;
    // has(S{}) makes a page's enabling test: true only when the current declarant has rows of S,
    // checked afresh on each call.
    auto has = []<class S>(S) {
        return [] { return model::has_texts<S>(db(), static_cast<int>(prog().MNUMERO)); };
    };
    m.pages = {
        {"1", cp("»[1] Balance"), 6, {}, VISCU1, {}},
        {"2", cp("»[2] Pérdidas y Ganancias"), 7, {}, VISCU2, {}},
        {"3", cp("»[3] Estado de Cambios"), 8, {}, VISSO10, {}},
        {"M", cp("»[M] Páginas de la Memoria Anual"), 9, {}, F_VISCUM1, "MEMORIA ANUAL"},
        {"I", cp("[I] Informe de Gestión"), 10, has(IG{}), VISCUI, "INFORME DE GESTION"},
        {"C", cp("[C] Certificación de Junta"), 11, has(CJ{}),
         [] {
             // VISCUC returns nothing, so its menu entry reports true whatever the page did.
             VISCUC();
             return true;
         },
         "CERTIFICADO DE JUNTA"},
        {"R", cp("»[R] Relación de Administradores"), 12, {}, VISCUR, "RELACION DE ADMINISTRADORES"},
    };
    m.texts = {{16, 17, cp("[S] Depósito Digital: Soporte")}, {17, 17, cp("[T] Depósito Digital: Telemático")}};
    m.title_screen = " 1.9.- CUENTAS VISUALIZAR POR PANTALLA ";
    m.title_printer = " 1.9.- CUENTAS VISUALIZAR POR IMPRESORA ";
    m.prompt_screen = cp("¿ PAGINA ?    [ ]  [-] Salir / [+] Por Impresora");
    m.prompt_printer = cp("¿ PAGINA ?    [ ]  [-] Salir / [+] Por Pantalla / [0] Todas con \"»\"");
    m.answer_col = 19;
    m.all_key = "0";
    m.all_headed_by_key = true;
    // S and T are not pages: they set MDEPODIGI to "1" or "2" and run the deposit dialog.
    m.special_keys = "ST";
    m.special = [](const std::string& key) {
        prog().MDEPODIGI = key == "S" ? "1" : "2";
        DEPOSDIG();
    };
    m.before_pages = [](const std::string& key) {
        // Only the certificate and the whole set ("0") depend on the presentation kind, so only
        // they ask for it; an answer other than 1 or 2 returns false and leaves MDEPODIGI as it
        // was.
        if (key != "C" && key != "0") return true;
        Program& p = prog();
        std::string kind = " ";
        AVISO();
        message(cp("PRESENTACION  [ ]  [1] Soporte Digital / [2] Telemática"));
        F_GET(23, 19, bind_var("MDEPODIGI", kind), "!", {}, [&kind] { return F_MENU(kind, "12"); });
        form().read("VISUACUE");
        if (kind != "1" && kind != "2") return false;
        p.MDEPODIGI = kind;
        return true;
    };
    m.print_file = kAccountsPrintFile;
    m.pdf_prefix = kAccountsPdfPrefix;
    return m;
}

void VISUACUE() { run_view_menu(accounts_view_menu()); }

}  // namespace tlv
