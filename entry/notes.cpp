/*
 * Drives entry of the six notes tables on two-year amount screens and holds their screen
 * definitions. A static table gives each type a title code, its screens (caption placement plus
 * amount rows bound to slots) and an optional hook for derived slots. F_CUEMEMOR loads the
 * declarant's two rows and runs F_MEMO1 on each screen in turn, sharing one NotesEdit, then writes
 * once at the end if any screen was accepted after editing. Captions continue from where the
 * previous screen stopped, so the screens must be shown in order from the first.
 */
#include "entry/notes.h"

#include <functional>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/accounts.h"
#include "entry/amounts.h"
#include "entry/review.h"
#include "model/layouts.h"
#include "model/records.h"
#include "model/slots.h"
#include "runtime/console/console.h"

namespace tlv {

namespace {

using Rows = std::vector<AmountRow>;
using Compute = void (*)(SlotScreen&, int, int, int);

struct NotesScreen {
    NotesScreenText text;
    Rows rows;
};

// The compute hook receives the screen number, so one hook serves all screens of its table.
struct NotesTable {
    const char* type;
    const char* code;   // the title code of the table ("MP5")
    std::vector<NotesScreen> screens;
    Compute compute;    // the table's derived slots, or nullptr
};

// ---- the screens' rows (b is the screen's slot base)

Rows m1_block(int b) {
    // Each block uses slots b+1 to b+11, so bases 0, 11 and 22 fill slots 1 to 33; rows 10, 15 and
    // 20 span the entered slots above them.
    return {entered(7, b + 1),  entered(8, b + 2),   entered(9, b + 3),   computed(10, b + 1, b + 3),
            entered(11, b + 4), entered(12, b + 5),  entered(13, b + 6),  entered(14, b + 7),
            computed(15, b + 4, b + 7), entered(16, b + 8), entered(17, b + 9), entered(18, b + 10),
            entered(19, b + 11), computed(20, b + 8, b + 11)};
}

// Screen 4 of M1: the current year only; the instalments paid are derived and stored.
Rows m1_leases() {
    // Slots 34 to 39 follow the third block; F_MEMO11 fills slot 35.
    Rows r = {entered(7, 34),  derived(8, model::M1_LEASE_PAID), entered(9, model::M1_LEASE_PAID_BEFORE),
              entered(10, model::M1_LEASE_PAID_YEAR), entered(11, 38), entered(12, 39)};
    for (AmountRow& a : r) a = in_year(a, 1);
    return r;
}

Rows m2_block(int b) {
    // Six slots per block: bases 0, 6 and 12 cover slots 1 to 18, and rows 12 to 14 stay empty.
    return {entered(8, b + 1),  entered(9, b + 2),  entered(10, b + 3), computed(11, b + 1, b + 3),
            entered(15, b + 4), entered(16, b + 5), entered(17, b + 6), computed(18, b + 4, b + 6)};
}

// Screens 4-5 of M2, one block of impairment movements from slot f: the subtotal is a field that
// is never entered, the total a stored figure.
Rows m2_movements(int f) {
    Rows r;
    for (int i = 0; i < model::M2_IMPAIRMENT_SUBTOTAL_OF; ++i) r.push_back(entered(8 + i, f + i));
    // Row 13 holds the subtotal slot and can't be entered; F_MEMO12 fills it from the slots before
    // it.
    r.push_back(locked(entered(13, f + model::M2_IMPAIRMENT_SUBTOTAL_OF)));
    for (int i = model::M2_IMPAIRMENT_SUBTOTAL_OF + 1; i < model::M2_IMPAIRMENT_TOTAL_OF; ++i)
        r.push_back(entered(8 + i, f + i));
    // The total slot, filled by F_MEMO12 from the subtotal onward.
    r.push_back(derived(18, f + model::M2_IMPAIRMENT_TOTAL_OF));
    return r;
}

// The first slot of the block of impairment movements of M2 screen 4 or 5.
int m2_block_first(int screen) { return model::M2_IMPAIRMENT + model::M2_IMPAIRMENT_BLOCK * (screen - 4); }

Rows m3_block(int b) {
    return {entered(8, b + 1), entered(9, b + 2), computed(10, b + 1, b + 2),
            entered(14, b + 3), entered(15, b + 4), computed(16, b + 3, b + 4)};
}

Rows m3_maturities(int b) {
    // Eight slots from b+13, so bases 0, 8 and 16 cover slots 13 to 36; row 12 spans the two slots
    // drawn under it.
    return {entered(7, b + 13),  entered(8, b + 14),  entered(9, b + 15),  entered(10, b + 16),
            entered(11, b + 17), computed(12, b + 18, b + 19), entered(13, b + 18), entered(14, b + 19),
            entered(15, b + 20), computed(16, b + 13, b + 20)};
}

Rows m4_first() {
    // Slots 1 to 11 on rows 6 to 21, with rows 6 and 7 spanning the overlapping ranges 1-4 and
    // 1-3.
    return {computed(6, 1, 4),  computed(7, 1, 3),  entered(8, 1),     entered(9, 2),  entered(10, 3),
            entered(11, 4),     computed(12, 5, 8), computed(13, 5, 7), entered(14, 5), entered(15, 6),
            entered(16, 7),     entered(17, 8),     computed(18, 9, 10), entered(19, 9), entered(20, 10),
            entered(21, 11)};
}

Rows m4_second() {
    return {entered(7, 13), entered(8, 14), entered(11, 15), entered(12, 16), entered(13, 17), computed(14, 15, 17)};
}

Rows m5_block(int b) {
    return {entered(7, b + 1),  computed(8, b + 2, b + 3), entered(9, b + 2),  entered(10, b + 3),
            entered(11, b + 4), computed(12, b + 5, b + 6), entered(13, b + 5), entered(14, b + 6)};
}

Rows m5_third() {
    Rows r;
    for (int i = 0; i < 7; ++i) r.push_back(entered(7 + i, 13 + i));
    r.push_back(computed(14, 13, 19));
    return r;
}

const std::vector<NotesTable>& tables() {
    static const std::vector<NotesTable> t = {
        {model::M1::code,
         "MP5",
         {{{5, 16, 0}, m1_block(0)}, {{6, 15, 0}, m1_block(11)}, {{6, 15, 0}, m1_block(22)}, {{6, 7, 0}, m1_leases()}},
         F_MEMO11},
        {model::M2::code,
         "MP6",
         {{{5, 14, 0}, m2_block(0)},
          {{6, 13, 0}, m2_block(6)},
          {{6, 13, 0}, m2_block(12)},
          {{5, 14, 0}, m2_movements(m2_block_first(4))},
          {{6, 13, 0}, m2_movements(m2_block_first(5))}},
         F_MEMO12},
        {model::M3::code,
         "MP7",
         {{{5, 12, 0}, m3_block(0)},
          {{6, 11, 0}, m3_block(4)},
          {{6, 11, 0}, m3_block(8)},
          {{5, 12, 0}, m3_maturities(0)},
          {{5, 12, 0}, m3_maturities(8)},
          {{5, 12, 0}, m3_maturities(16)}},
         nullptr},
        {model::M4::code, "MP10/11", {{{5, 17, 0}, m4_first()}, {{5, 10, 0}, m4_second()}}, nullptr},
        {model::M5::code, "MP12/13", {{{5, 10, 0}, m5_block(0)}, {{6, 9, 0}, m5_block(6)}, {{5, 10, 0}, m5_third()}}, nullptr},
        {model::M6::code, "MP15", {{{5, 7, 1}, {entered(7, 1)}}}, nullptr},
    };
    return t;
}

const NotesTable* table_of(const std::string& type) {
    for (const NotesTable& t : tables())
        if (type == t.type) return &t;
    return nullptr;
}

// Draws the caption rows of one screen, going on in the screen-text table from where the
// previous screen of the table stopped.
void draw_captions(const std::string& type, const NotesScreenText& text, bool first_screen) {
    table::Workspace& w = db();
    Console& c = console();
    const int remembered = w.selected();
    // Works on the screen-text area; the caller's selected area is put back at the end.
    w.select(model::kTexto.alias);
    table::Area& t = w.cur();
    for (int i = 0; i < text.rows; ++i) {
        // Only the first screen seeks the block; later screens skip on from the record the
        // previous screen drew last. The skip on the second row also passes over the hidden rows.
        // For M6, {5, 7, 1} draws records 1 and 3 to 8 on rows 5 to 11, which is eight records in
        // all.
        if (i == 0 && first_screen)
            t.seek(type);
        else
            t.skip(i == 1 ? 1 + text.skipped : 1);
        c.write_at(text.first_row + i, 1, t.text("TEXTO"));
    }
    w.select(remembered);
}

// Both years (array -1) or one.
template <class F>
void each_year(int array, F&& f) {
    // Array -1 runs f for 0 and then 1, while 0 or 1 runs it once.
    for (int a = 0; a < 2; ++a)
        if (array < 0 || array == a) f(a);
}

}  // namespace

std::vector<NotesScreenText> notes_screen_texts(const std::string& type) {
    std::vector<NotesScreenText> out;
    if (const NotesTable* t = table_of(type))
        for (const NotesScreen& s : t->screens) out.push_back(s.text);
    return out;
}

int notes_block_rows(const std::string& type) {
    int n = 0;
    // The block length the accounts pages step over. For M1 that is 16 + 15 + 15 + 7 = 53, with
    // nothing skipped.
    for (const NotesScreenText& s : notes_screen_texts(type)) n += s.rows + s.skipped;
    return n;
}

void F_MEMO11(SlotScreen& s, int screen, int array, int) {
    // Only screen 4 has the lease sum. Calls for the previous year alone do nothing, while 0 and
    // -1 both update the current year; for example, 100 paid before plus 40 this year stores 140.
    if (screen != 4 || array == 1) return;
    s.at(0, model::M1_LEASE_PAID) = r2(s.get(0, model::M1_LEASE_PAID_BEFORE) + s.get(0, model::M1_LEASE_PAID_YEAR));
}

void F_MEMO12(SlotScreen& s, int screen, int array, int slot) {
    if (screen < 4) return;
    const int f = m2_block_first(screen);
    const int subtotal = f + model::M2_IMPAIRMENT_SUBTOTAL_OF, total = f + model::M2_IMPAIRMENT_TOTAL_OF;
    each_year(array, [&](int a) {
        // The subtotal is recomputed only after one of its own slots was confirmed. It comes
        // before the total because the total's range starts at the subtotal.
        if (slot >= f && slot < subtotal) s.at(a, subtotal) = sum_r2(s.prov[a], f, subtotal - 1);
        s.at(a, total) = sum_r2(s.prov[a], subtotal, total - 1);
    });
}

bool F_MEMO1(const std::string& type, int screen, NotesEdit& edit) {
    Program& p = prog();
    Console& c = console();
    const NotesTable* t = table_of(type);
    if (!t || screen < 1 || screen > static_cast<int>(t->screens.size())) return false;
    const NotesScreen& def = t->screens[screen - 1];

    draw_title_band(cp(" 1.6.1.- MEMORIA ANUAL ") + t->code + " (Pantalla " + std::to_string(screen) + "/" +
                    std::to_string(t->screens.size()) + ") ");
    c.clear_region(6, 1, 21, 78);
    draw_captions(type, def.text, screen == 1);
    blank_message_line();

    const Compute compute = t->compute;
    // The lambda copies compute and screen, adapting the screen's three-argument callback to the
    // four-argument hook; tables without a hook get a no-op.
    TwoYearScreen s(def.rows, edit.AMEMO1, edit.AMEMO2, {}, [compute, screen](SlotScreen& sc, int array, int slot) {
        if (compute) compute(sc, screen, array, slot);
    });
    s.redraw_all();
    ReviewOptions options;
    // Editing starts at once only on the first screen of a table with no amounts yet stored for
    // this declarant.
    options.start_editable = screen == 1 && !model::has_amounts(db(), static_cast<int>(p.MNUMERO), type);
    const Review r = s.review(options);
    if (r == Review::Abandoned) return false;
    if (r == Review::AcceptedEdited) {
        edit.M_GRABA = true;
        // Copied back so that later screens and the final write see this screen's values; an
        // acceptance without edits leaves edit untouched.
        edit.AMEMO1 = s.prov[0];
        edit.AMEMO2 = s.prov[1];
    }
    return true;
}

bool F_CUEMEMOR(const std::string& type) {
    Program& p = prog();
    table::Workspace& w = db();
    const NotesTable* t = table_of(type);
    if (!t) return false;
    const int n = static_cast<int>(p.MNUMERO);
    std::vector<model::Slots> rows = model::read_amounts(w, n, type, model::M1::rows);
    NotesEdit edit{rows[0], rows[1]};
    // Resizing to M_NOTES zero-fills short rows, so every slot a screen binds is in range.
    edit.AMEMO1.resize(model::M_NOTES), edit.AMEMO2.resize(model::M_NOTES);
    // Stops at the first abandoned screen; edits accepted on earlier screens are still written.
    for (int screen = 1; screen <= static_cast<int>(t->screens.size()); ++screen)
        if (!F_MEMO1(type, screen, edit)) break;
    if (!edit.M_GRABA) return false;
    edit.AMEMO1.resize(model::M_NOTES), edit.AMEMO2.resize(model::M_NOTES);
    return SAVE_DECLARATION(model::Reset::Memoria, [&] {
        return model::write_slot_rows(w, n, type, {{1, edit.AMEMO1}, {1, edit.AMEMO2}});
    });
}

}  // namespace tlv
