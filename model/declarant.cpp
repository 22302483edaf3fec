#include "model/declarant.h"

#include <algorithm>
#include <utility>

#include "model/catalog.h"
#include "model/derived.h"
#include "runtime/format/format.h"

namespace tlv::model {

namespace {

bool belongs(table::Area& a, const std::string& key) { return !a.eof() && a.key().compare(0, key.size(), key) == 0; }

}  // namespace

Declarant::Declarant() { clear_new(); }

void Declarant::clear_new() {
    A_ACTI1.assign(B_ASSETS, 0.0), A_ACTI2.assign(B_ASSETS, 0.0);
    A_PASI1.assign(B_LIABILITIES, 0.0), A_PASI2.assign(B_LIABILITIES, 0.0);
    A_RESU1.assign(PE_PROFIT, 0.0), A_RESU2.assign(PE_PROFIT, 0.0);
    A_DIST1.assign(PE_DISTRIBUTION, 0.0), A_DIST2.assign(PE_DISTRIBUTION, 0.0);
    A_DEDUC.assign(33, 0.0);
    M_REGTRIBU = "0";
    for (auto& f : M_REGDEDU) f = " ";
    M_REGCONJU = M_REGFUSIO = M_REGGRUPO = M_RESERCAN = " ";
    M_TIPOCOOP = 0;
    M_TIPOTRAN = "1";
    M_REDUDIME = "0";
    M_AJUSPOSI = M_AJUSNEGA = M_BASETRAN = M_RESITRAN = M_NORETRAN = M_NOIDTRAN = 0;
    M_APOYTRAN = M_RETETRAN = 0;
}

std::string redudime_of(const std::string& i3) {
    const TextRow r(carac::I3_FIRST, i3);
    if (r.ch(carac::i3_flag(7)) == '+' || r.ch(carac::i3_flag(16)) == '+') return "0";
    if (r.ch(carac::i3_flag(22)) == '2') return "5";
    if (r.ch(carac::i3_flag(22)) == '1') return "4";
    if (r.ch(carac::i3_flag(4)) == '+') return "1";
    return "0";
}

void load_declarant(table::Workspace& w, int n, Declarant& d) {
    // The balance sheet and the profit and loss account with its distribution, both years.
    {
        const auto b = read_amounts(w, n, "B ", 4);
        std::vector<double>* targets[4] = {&d.A_ACTI1, &d.A_PASI1, &d.A_ACTI2, &d.A_PASI2};
        for (int r = 0; r < 4; ++r) targets[r]->assign(b[r].begin(), b[r].begin() + (r % 2 ? B_LIABILITIES : B_ASSETS));
        const auto pe = read_amounts(w, n, "PE", 2);
        std::vector<double>* resu[2] = {&d.A_RESU1, &d.A_RESU2};
        std::vector<double>* dist[2] = {&d.A_DIST1, &d.A_DIST2};
        for (int r = 0; r < 2; ++r) {
            resu[r]->assign(pe[r].begin(), pe[r].begin() + PE_PROFIT);
            dist[r]->assign(pe[r].begin() + PE_DIST_FIRST - 1, pe[r].begin() + PE_DIST_FIRST - 1 + PE_DISTRIBUTION);
        }
    }
    // The characteristics.
    d.M_REGTRIBU = "0";
    for (auto& f : d.M_REGDEDU) f = " ";
    d.M_REGCONJU = " ", d.M_TIPOCOOP = 0, d.M_TIPOTRAN = " ", d.M_REDUDIME = "0";
    d.M_REGFUSIO = " ", d.M_REGGRUPO = " ", d.M_RESERCAN = " ";
    const auto i3 = read_texts(w, n, "I3", 1);
    if (!i3.empty()) {
        const TextRow t(carac::I3_FIRST, i3[0]);
        const char regime = t.ch("REGIME");
        d.M_REGTRIBU = regime >= '0' && regime <= '9' ? std::string(1, regime) : "0";
        d.M_REGGRUPO = t.text(carac::i3_flag(2));
        d.M_REGCONJU = t.text(carac::i3_flag(3));
        d.M_TIPOCOOP = VAL(t.text("COOPRATE"));
        d.M_TIPOTRAN = t.text("TYPE");
        d.M_REGFUSIO = t.text(carac::i3_flag(15));
        d.M_REDUDIME = redudime_of(i3[0]);
    }

    // Which deduction pages apply.
    std::string* dedu = d.M_REGDEDU;   // dedu[k - 1] is M_REGDEDUk
    const AmountRow d1 = read_amount_row(w, n, "D1"), d2 = read_amount_row(w, n, "D2"),
                    d3 = read_amount_row(w, n, "D3"), d4 = read_amount_row(w, n, "D4"),
                    d5 = read_amount_row(w, n, "D5"), d6 = read_amount_row(w, n, "D6"),
                    d7 = read_amount_row(w, n, "D7"), d8 = read_amount_row(w, n, "D8"),
                    a6 = read_amount_row(w, n, "A6");
    if (d1.any(2, 8)) dedu[2] = "+";
    if (d1.any(9, 34)) dedu[3] = dedu[4] = "+";
    if (d2.any(1, 51)) dedu[3] = dedu[4] = "+";
    if (d3.any(1, 13)) dedu[5] = "+";
    if (d3.any(14, 27)) dedu[1] = "+";
    if (d4.any(1, 22)) dedu[2] = "+";
    if (d5.found && d.M_REGTRIBU != "4") dedu[0] = "+";
    if (a6.value(A6_BASE) < 0) dedu[0] = "+";
    if (d6.any(15, 31)) d.M_RESERCAN = "+";
    if (d7.found) dedu[0] = "+";
    if (d8.found) {
        bool any = d8.value(13) != 0 || d8.value(14) != 0;
        for (int i = 1; i <= 12 && !any; ++i) any = r2(d8.value(i) + d8.value(i + 14)) != 0;
        if (any) dedu[1] = "+";
    }
    if (a6.found && a6_raises_regdedu7(a6.values)) dedu[6] = "+";

    // The base the partners of a transparent entity share out: the tax base, as everywhere else.
    d.M_BASETRAN = partners_base(a6.value(A6_BASE), d.M_TIPOTRAN.empty() ? ' ' : d.M_TIPOTRAN[0]);

    // The percentages of the partners of a transparent entity.
    d.M_RESITRAN = 0, d.M_NORETRAN = 0, d.M_NOIDTRAN = 100;
    if (d.M_REGTRIBU == "3") {
        w.select(kCarac.alias);
        table::Area& carac = w.cur();
        const std::string key = key5(n, "T1");
        if (carac.seek(key)) {
            for (; belongs(carac, key); carac.skip(1)) {
                if (carac.deleted()) continue;
                const TextRow t(carac::T1, carac.text(3));
                const double pct = r4(VAL(t.text("PERCENT")));
                const char mark = t.ch("RESIDENT");
                if (mark == 'R') d.M_RESITRAN = r4(d.M_RESITRAN + pct);
                else if (mark == 'X') d.M_NORETRAN = r4(d.M_NORETRAN + pct);
            }
            d.M_NOIDTRAN = r4(100 - d.M_RESITRAN - d.M_NORETRAN);
        }
    }

    // The deduction totals: from every deduction record the declarant has, whatever flags its lines
    // raise (the totals must not depend on whether a deduction screen was saved in this run).
    d.A_DEDUC.assign(DEDUC_SIZE, 0.0);
    const std::pair<int, const AmountRow*> records[] = {{1, &d1}, {2, &d2}, {3, &d3}, {4, &d4}, {7, &d7}, {8, &d8}};
    for (const auto& [type, row] : records)
        if (row->found) update_deduction_totals(type, row->values, d.A_DEDUC);

    w.select(kEmpre.alias);
}

// ---- EMPRE

Pick reserve_declarant(table::Workspace& w, int n, EmpreHeader& h) {
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    if (!e.seek(static_cast<double>(n))) return Pick::NotFound;
    if (VAL(e.text("ESTADO")) > 0) return Pick::Stored;
    // One attempt at the row lock: the test of the mark and the claim and their taking are one
    // step. A mark whose claim this workstation holds itself is refused like any other.
    if (!e.lock_record()) {
        (void)e.unlock();   // nothing was written: the unlock only releases
        return Pick::InUse;
    }
    const bool marked = e.text("CARACTER") == "R ";
    if (marked && e.claimed(n)) {
        (void)e.unlock();   // nothing was written: the unlock only releases
        return Pick::InUse;
    }
    if (!e.claim(n)) {
        const bool busy = w.error() == table::Err::InUse;
        (void)e.unlock();   // nothing was written: the unlock only releases
        return busy ? Pick::InUse : Pick::Failed;
    }
    const bool written = e.put_text("CARACTER", "R ");
    h.recno = e.recno();
    h.name = e.text("NOMBRE");
    h.perini = Date{e.date("PERINI")};
    h.perfin = Date{e.date("PERFIN")};
    if (!(e.unlock() && written)) {
        e.release_claim(n);
        return Pick::Failed;
    }
    return marked ? Pick::TakenOver : Pick::Reserved;
}

bool release_declarant(table::Workspace& w, long recno) {
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    bool ok = true;
    if (recno > 0 && e.go_to(recno)) {
        ok = w.RECLOCK(0);
        if (ok) e.release_claim(static_cast<long>(e.num("NUMERO")));
        ok = ok && e.put_text("CARACTER", "  ");
    }
    return w.unlock_all() && ok;
}

void release_claim(table::Workspace& w, int n) {
    if (table::Area* e = w.find(kEmpre.alias)) e->release_claim(n);
}

Alloc allocate_declarant(table::Workspace& w, int& number, long& recno) {
    // The allocation lock: the first row of the screen-text table, waited for.
    w.select(kTexto.alias);
    table::Area& texto = w.cur();
    texto.go_top();
    if (!w.RECLOCK(0)) return Alloc::Failed;
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    auto done = [&texto](Alloc a) {
        (void)texto.unlock();   // the allocation lock's row is never written: the unlock only releases
        return a;
    };
    if (e.seek(static_cast<double>(number))) return done(Alloc::Exists);
    if (number == 999) {
        e.go_bottom();
        const int next = static_cast<int>(e.eof() ? 0 : e.num("NUMERO")) + 1;
        if (next >= 999) return done(Alloc::TooHigh);
        number = next;
    }
    // The new row's reservation holds its claim from the start, like any other.
    if (!e.claim(number)) return done(w.error() == table::Err::InUse ? Alloc::Exists : Alloc::Failed);
    bool ok = w.ADDREC(0) && e.put_num("NUMERO", number) && e.put_text("CARACTER", "R ");
    recno = e.recno();
    ok = e.unlock() && ok;
    if (!ok) e.release_claim(number);
    return done(ok ? Alloc::Allocated : Alloc::Failed);
}

Status read_status(table::Workspace& w, long recno) {
    Status s;
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    if (recno > 0 && e.go_to(recno)) {
        s.ESTADO = e.text("ESTADO");
        s.CUENTA = e.text("CUENTA");
        s.MEMORIA = e.text("MEMORIA");
    }
    return s;
}

bool reset_status(table::Workspace& w, int n, Reset which, bool commit) {
    const int remembered = w.selected();
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    bool ok = true;
    if (e.seek(static_cast<double>(n))) {
        ok = w.RECLOCK(0);
        if (ok && which != Reset::Memoria) ok = e.put_text("ESTADO", "  ");
        if (ok && which == Reset::All) ok = e.put_text("CUENTA", "  ");
        if (ok && which != Reset::Estado) ok = e.put_text("MEMORIA", "  ");
        ok = e.unlock() && ok;
    }
    if (ok && commit) ok = w.commit_all();
    w.select(remembered);
    return ok;
}

bool set_status_field(table::Workspace& w, long recno, const char* field, const std::string& value) {
    w.select(kEmpre.alias);
    table::Area& e = w.cur();
    if (recno <= 0 || !e.go_to(recno)) return false;
    bool ok = w.RECLOCK(0) && e.put_text(field, value);
    return e.unlock() && ok;
}

// ---- the records of the working arrays

bool save_balance(table::Workspace& w, int n, const Declarant& d) {
    return write_slot_rows(w, n, "B ", {{1, d.A_ACTI1}, {1, d.A_PASI1}, {1, d.A_ACTI2}, {1, d.A_PASI2}});
}

bool save_profit(table::Workspace& w, int n, const Declarant& d) {
    // The result of the year into equity element 10 of both years (the other rows are only made
    // to exist).
    const int k = B_LIAB_RESULT;
    if (!write_slot_rows(w, n, "B ", {{}, {k, {d.A_PASI1[k - 1]}}, {}, {k, {d.A_PASI2[k - 1]}}})) return false;
    std::vector<double> row1 = d.A_RESU1, row2 = d.A_RESU2;
    row1.insert(row1.end(), d.A_DIST1.begin(), d.A_DIST1.end());
    row2.insert(row2.end(), d.A_DIST2.begin(), d.A_DIST2.end());
    return write_slot_rows(w, n, "PE", {{1, row1}, {1, row2}});
}

}  // namespace tlv::model
