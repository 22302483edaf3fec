/*
 * Connects the declarant's amount records to the slot screens. load_record copies a record into a
 * working array of a fixed size, and run_tax_screen edits it as array 0 of a SlotScreen and copies
 * the result back. save_record writes it inside a declaration save. The text helpers move through
 * the screen-text table in blocks of 19 rows and always reselect the area that was current, so
 * drawing and skipping must follow the order of the blocks in the table.
 */
#include "entry/taxscreen.h"

#include "ui/context.h"
#include "ui/tables.h"
#include "entry/review.h"
#include "model/layouts.h"
#include "model/records.h"
#include "runtime/console/console.h"

namespace tlv {

namespace {

int declarant() { return static_cast<int>(prog().MNUMERO); }

// Runs `step` on the screen-text table and goes back to the area that was current.
template <typename F>
void on_texts(F step) {
    table::Workspace& w = db();
    const int remembered = w.selected();
    w.select(model::kTexto.alias);
    // Restoring the selection keeps the caller's current area unchanged.
    step(w.cur());
    w.select(remembered);
}

constexpr int kBlockRows = 19;   // title, one row not shown, 17 lines
constexpr int kFirstLineRow = 5;
constexpr int kLastLineRow = 21;

}  // namespace

TaxRecord load_record(const std::string& type, int slots) {
    const model::AmountRow row = model::read_amount_row(db(), declarant(), type);
    TaxRecord r;
    r.found = row.found;
    r.slots.assign(static_cast<std::size_t>(slots), 0.0);
    for (int k = 1; k <= slots; ++k) model::at(r.slots, k) = row.value(k);
    return r;
}

bool write_record(const std::string& type, const model::Slots& slots) {
    return model::write_slot_rows(db(), declarant(), type, {{1, slots}});
}

bool save_record(const std::string& type, const model::Slots& slots, const std::function<bool()>& more) {
    // The caller's extra writes run only after the record's own write succeeded, because of the
    // &&.
    return SAVE_DECLARATION(model::Reset::Estado, [&] { return write_record(type, slots) && (!more || more()); });
}

void texto_after(const char* key, int blocks) {
    on_texts([&](table::Area& t) {
        // seek lands on the first row of the key's first block. For blocks 2, skipping 37 rows
        // reaches row 38, the last row of the second block. When seek fails, nothing is skipped.
        if (t.seek(key)) t.skip(kBlockRows * blocks - 1);
    });
}

void draw_block(const char* key, int block) {
    // Block 3 is drawn by moving to the end of block 2, then letting F_TITULO("NO") draw the next
    // block.
    if (block <= 1) {
        F_TITULO(key);
        return;
    }
    texto_after(key, block - 1);
    F_TITULO("NO");
}

void draw_next_lines() {
    on_texts([](table::Area& t) {
        // From the last row of the previous block, three skips reach the first line. The 16 later
        // skips end on this block's last row, 19 rows in all.
        t.skip(3);   // the title and the row not shown
        for (int row = kFirstLineRow; row <= kLastLineRow; ++row) {
            if (row > kFirstLineRow) t.skip(1);
            console().write_at(row, 1, t.text("TEXTO"));
        }
    });
}

void skip_next_block() {
    on_texts([](table::Area& t) { t.skip(kBlockRows); });
}

Review run_tax_screen(const TaxScreen& screen, model::Slots& work) {
    SlotScreen s(screen.cells, {work}, {screen.name}, screen.compute, screen.extra);
    s.redraw_fields = screen.redraw_fields;
    s.redraw_all();
    const Review r = s.review();
    // Copied back whatever the review's outcome. It may come back longer than it went in when a
    // cell names a slot past its size.
    work = s.prov[0];
    return r;
}

SlotCell tax_entered(int row, int col, int slot, int group, const char* picture) {
    return entered_cell(row, col, 0, slot, group, picture);
}
SlotCell tax_shown(int row, int col, int slot, const char* picture) { return shown_cell(row, col, 0, slot, picture); }
SlotCell tax_sum(int row, int col, int first, int last) { return sum_cell(row, col, 0, first, last, kTaxPicture); }
SlotCell tax_value(int row, int col, std::function<double(const SlotScreen&)> value, const char* picture) {
    return value_cell(row, col, std::move(value), picture);
}

tax::TaxRegime current_regime() {
    const Program& p = prog();
    // Empty fields read as a default character: '0' for the regime and reduction codes, ' ' for
    // the transparency type.
    auto first = [](const std::string& s, char none) { return s.empty() ? none : s[0]; };
    tax::TaxRegime r;
    r.regtribu = first(p.M_REGTRIBU, '0');
    r.tipotran = first(p.M_TIPOTRAN, ' ');
    r.tipocoop = p.M_TIPOCOOP;
    r.redudime = first(p.M_REDUDIME, '0');
    r.resitran = p.M_RESITRAN;
    r.noretran = p.M_NORETRAN;
    r.noidtran = p.M_NOIDTRAN;
    r.joint = p.M_REGCONJU == "+";
    r.period = {p.MPERINI, p.MPERFIN};
    return r;
}

bool is_cooperative() { return prog().M_REGTRIBU == "4"; }

}  // namespace tlv
