/*
 * Finishes a declaration in three steps. ACABAR checks the ESTADO of the declarant's EMPRE row and
 * shows the liquidation summary, then asks whether to finish and whether the return was printed,
 * and writes ESTADO. F_PREPABAN then collects the bank and payment data into the BA row. Last come
 * the accounts summary and its questions, which write CUENTA and MEMORIA. Each status write goes
 * through a HeldRow, which seeks and locks the EMPRE row when built and releases it in write().
 * Both summaries read their amounts through a DeclarantView and end with the EMPRE area selected.
 */
#include "entry/finish.h"

#include <string>
#include <utility>
#include <vector>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/settings.h"
#include "ui/tables.h"
#include "entry/bankaccount.h"
#include "ui/declarant.h"
#include "entry/options.h"
#include "entry/review.h"
#include "entry/slotscreen.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "model/slots.h"
#include "model/view.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"

namespace tlv {

namespace {

// The default picture of show(); the summaries pass another only for the two-digit rate.
const char* const kSummaryPicture = "99999,999.99";

// A one-key question on the message line, answered "+" or "-" (the caller switches confirmation
// of input off, so that one key answers); any other key sounds the warning and the question stays.
std::string ask(const char* prompt_utf8, int answer_col) {
    Program& p = prog();
    AVISO();
    // MOPCION starts as one blank, so the single-character "#" field opens empty.
    p.MOPCION.assign(1, ' ');
    message(cp(prompt_utf8));
    form().declare_at(23, answer_col, bind_var("MOPCION", p.MOPCION), "#", [&p] { return F_MENU(p.MOPCION, "+-"); });
    form().read();
    // The answer is read back from the shared MOPCION after read() ends, so callers compare a
    // copy.
    return p.MOPCION;
}

// The declarant's EMPRE row under its lock, waited for: taken after a first question, it is held
// across the questions that follow and released by write().
class HeldRow {
public:
    HeldRow() {
        table::Workspace& w = db();
        w.select(model::kEmpre.alias);
        // ok_ holds only when declarant MNUMERO is found and its lock is taken. A failed
        // constructor does not stop write(), but write() then reports failure without putting any
        // field.
        ok_ = w.cur().seek(prog().MNUMERO) && w.RECLOCK(0);
    }
    // Writes the status fields, releases the row and commits when asked. A failure is reported.
    bool write(const std::vector<std::pair<const char*, std::string>>& fields) {
        table::Workspace& w = db();
        w.select(model::kEmpre.alias);
        table::Area& e = w.cur();
        bool ok = ok_;
        // Each put_text runs only while ok still holds, so the first failure skips the fields
        // after it.
        for (const auto& [name, value] : fields) ok = ok && e.put_text(name, value);
        // unlock() is called before `&& ok` so the row is released even after a failed field
        // write.
        ok = e.unlock() && ok;
        // By short-circuit, the commit is attempted only when report_write returns true.
        return report_write(ok) && COMMIT_IF_ASKED();
    }

private:
    bool ok_ = false;
};

// The text table on the last row of the n-th block under `key`, so that F_TITULO("NO") draws the
// block that follows it.
void texto_after_blocks(const char* key, int blocks) {
    table::Workspace& w = db();
    // The caller's selected area is put back, so only the TEXTO cursor moves.
    const int remembered = w.selected();
    w.select(model::kTexto.alias);
    // With 19 rows per block, skipping 19*blocks-1 from the key's first row lands on the last row
    // of block n; for blocks 1 that is a skip of 18. When the key is not found, no skip is made.
    if (w.cur().seek(key)) w.cur().skip(19 * blocks - 1);
    w.select(remembered);
}

void show(int row, int col, double v, const char* picture = kSummaryPicture) {
    show_title_colour(row, col, TRANSFORM(v, picture));
}

// ---- the summaries

void liquidation_summary() {
    Program& p = prog();
    F_TITULO("AC");
    // The regime is the first character of M_REGTRIBU read as a digit, or 0 when empty. A value
    // outside A_REGIM, such as a non-digit giving a negative index, shows no name; "3" shows
    // A_REGIM[3].
    const int regime = p.M_REGTRIBU.empty() ? 0 : p.M_REGTRIBU[0] - '0';
    if (regime >= 0 && regime < static_cast<int>(p.A_REGIM.size())) show_title_colour(6, 26, p.A_REGIM[regime]);
    const int type = static_cast<int>(VAL(p.M_TIPOTRAN));
    // The transaction name appears only under regime "3", with a 1-based type: type 2 shows
    // A_TRANS[1].
    if (p.M_REGTRIBU == "3" && type >= 1 && type <= static_cast<int>(p.A_TRANS.size()))
        show_title_colour(6, 48, p.A_TRANS[type - 1]);

    const model::DeclarantView view(db(), static_cast<int>(p.MNUMERO), p.D);
    const model::AmountRow& a1 = view.amounts<model::A1>().row();
    const model::Amounts<model::L1> l1 = view.amounts<model::L1>();
    const model::Amounts<model::L4> l4 = view.amounts<model::L4>();
    const model::Amounts<model::L7> l7 = view.amounts<model::L7>();
    const model::Amounts<model::L5> l5 = view.amounts<model::L5>();
    show(8, 48, a1.value(model::A_CARRIED));
    show(9, 48, l1.value(model::L1_BASE));
    show(10, 58, l1.value(model::L1_RATE), "99");
    show(11, 48, l1.value(model::L1_AFTER_COOP));
    show(12, 48, l4.value(model::L4_ADJUSTED));
    show(13, 48, l4.value(model::L4_NET));
    // Both L7 ranges are summed first and rounded once by r2.
    show(14, 48, r2(l7.sum(model::L7_LEFT[0], model::L7_LEFT[1]) + l7.sum(model::L7_RIGHT[0], model::L7_RIGHT[1])));
    show(16, 48, l5.value(model::L5_STATE_SHARE));
    show(16, 63, l5.value(model::L5_REGION_SHARE));
    // Rows 17 to 19 pair each of the three state subtracted amounts with its region counterpart.
    for (int i = 0; i < 3; ++i) {
        show(17 + i, 48, l5.value(model::L5_STATE_SUBTRACTED[i]));
        show(17 + i, 63, l5.value(model::L5_REGION_SUBTRACTED[i]));
    }
    show(20, 48, l5.value(model::L5_STATE_RESULT));
    show(20, 63, l5.value(model::L5_REGION_RESULT));
    select_area(model::kEmpre.alias);
}

void accounts_summary() {
    Program& p = prog();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);
    texto_after_blocks("AC", 1);
    F_TITULO("NO");
    // Rows 6 and 7 sum elements 1 to B_ASSETS of the two asset arrays. Rows 9 and 10 show the
    // 1-based B_LIAB_RESULT element of the two liability arrays.
    show(6, 48, sum_r2(p.A_ACTI1, 1, model::B_ASSETS));
    show(7, 48, sum_r2(p.A_ACTI2, 1, model::B_ASSETS));
    show(9, 48, r2(p.A_PASI1[model::B_LIAB_RESULT - 1]));
    show(10, 48, r2(p.A_PASI2[model::B_LIAB_RESULT - 1]));
    const bool present[4] = {model::has_notes_tables(w, n), model::has_texts<model::IG>(w, n),
                             model::has_texts<model::CJ>(w, n), model::has_texts<model::I4>(w, n)};
    // Rows 12 to 15 read "SI" or "NO" for the notes tables and for the IG, CJ and I4 texts, in
    // that order.
    for (int i = 0; i < 4; ++i) show_title_colour(12 + i, 48, present[i] ? "SI" : "NO");
    select_area(model::kEmpre.alias);
}

std::string current_estado() {
    table::Workspace& w = db();
    w.select(model::kEmpre.alias);
    // A declarant without a row yields two blanks, which ACABAR refuses like an unconfirmed
    // liquidation.
    return w.cur().seek(prog().MNUMERO) ? w.cur().text(model::empre::ESTADO.name) : std::string("  ");
}

}  // namespace

bool ACABAR() {
    const std::string estado = current_estado();
    // Any other status shows the notice and ends the step without writing anything.
    if (estado != "L " && estado != "- " && estado != "+ ") {
        notice(cp("¡ CONFIRME LA LIQUIDACION DEL IMPUESTO DE SOCIEDADES ! ... "));
        return false;
    }

    // The tax return. One key answers each question until the status is written.
    liquidation_summary();
    {
        // One-key answering lasts until the closing brace, before F_PREPABAN runs; a second scope
        // is opened for the accounts questions.
        ConfirmScope one_key(false);
        if (ask("¿ ACABAR ?    [ ]  [+] Si / [-] No", 19) == "-") {
            // The confirmed liquidation is given up with it: it must be confirmed again.
            HeldRow row;
            row.write({{model::empre::ESTADO.name, "  "}});
            return false;
        }
        HeldRow row;
        const bool printed = ask("¿ IMPRESION ? [ ]  [+] Impresa / [-] Pendiente", 19) == "+";
        // A failed write ends the step before the final data and the accounts are reached.
        if (!row.write({{model::empre::ESTADO.name, printed ? "+ " : "- "}})) return false;
    }

    // F_PREPABAN always returns true, so its result is not checked.
    F_PREPABAN();

    // The annual accounts.
    accounts_summary();
    ConfirmScope one_key(false);
    // A "-" here leaves the ESTADO just written and blanks only CUENTA and MEMORIA.
    if (ask("¿ ACABAR ?    [ ]  [+] Si / [-] No", 19) == "-") {
        HeldRow row;
        row.write({{model::empre::CUENTA.name, "  "}, {model::empre::MEMORIA.name, "  "}});
        return false;
    }
    HeldRow row;
    const bool balance = ask("¿ IMPRESION BALANCE/P.y G. ? [ ]  [+] Impresos / [-] Pendientes", 34) == "+";
    const bool texts = ask("¿ IMPRESION MEM./I.G./CER. ? [ ]  [+] Impresos / [-] Pendientes", 34) == "+";
    // The step's result is that of this last write.
    return row.write({{model::empre::CUENTA.name, balance ? "+ " : "- "}, {model::empre::MEMORIA.name, texts ? "+ " : "- "}});
}

// ---- the final data of the return

bool F_PREPABAN() {
    Program& p = prog();
    Console& c = console();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);

    const model::DeclarantView view(w, n, p.D);
    const model::Amounts<model::L5> l5 = view.amounts<model::L5>();
    const double MRESLIQ1 = l5.value(model::L5_STATE_RESULT);
    const double MRESLIQ2 = l5.value(model::L5_REGION_RESULT);
    const std::string kind = view.text<model::I3First>().text(model::I3First::flag(8));
    const bool earlier_return = kind == "1" || kind == "2";
    // Both flags can hold at once: a state result of 100 with a region result of -20 offers both
    // the cash line and the waiver line.
    const bool to_pay = MRESLIQ1 > 0 || MRESLIQ2 > 0;
    const bool to_refund = MRESLIQ1 < 0 || MRESLIQ2 < 0;

    restore_menu_background();
    show_declarant_header();
    F_CENTRA(3, 1, 78, " 1.6.- ACABAR I.SOCIEDADES : DATOS FINALES ");
    c.write_at(10, 34, cp("En Internet es para Domiciliación"));
    c.write_at(11, 10, cp("Código bancario IBAN  : ES"));
    // The row advances by 2 for each line shown. With a payment and an earlier return but no
    // refund, cash takes row 13 and the receipt row 15. A row left at 0 marks a line that is not
    // shown, and its field is never declared.
    int row = 11, cash_row = 0, waiver_row = 0, receipt_row = 0;
    if (to_pay) {
        cash_row = row += 2;
        c.write_at(row, 10, "Ingreso en Efectivo   :");
        c.write_at(row, 36, "En Internet pago con NRC");
    }
    if (to_refund) {
        waiver_row = row += 2;
        c.write_at(row, 10, cp("Renuncia a Devolución :"));
    }
    if (earlier_return) {
        receipt_row = row += 2;
        c.write_at(row, 10, kind == "1" ? "Decla. Complementaria :" : "Nueva Decla.RDL 19/2020");
    }

    const std::vector<std::string> stored = model::read_texts<model::BA>(w, n, 1);
    // Without a stored BA row the text is empty, so every field starts blank.
    model::Text<model::BA> ba(stored.empty() ? std::string() : stored[0]);
    using B = model::BA;
    // The check digits come first, then five four-digit groups, sharing row 11 at the columns of
    // kCols.
    static const model::Field<B> kGroupFields[6] = {B::iban_check, B::iban(1), B::iban(2), B::iban(3), B::iban(4), B::iban(5)};
    static const char* const kGroups[6] = {"IBANCHECK", "IBAN1", "IBAN2", "IBAN3", "IBAN4", "IBAN5"};
    static const int kCols[6] = {36, 39, 44, 49, 54, 59};
    std::string iban[6];
    for (int i = 0; i < 6; ++i) iban[i] = ba.text(kGroupFields[i]);
    std::string cash = ba.text(model::BA::cash), waiver = ba.text(model::BA::waiver), receipt = ba.text(model::BA::receipt);
    // The account joins groups 1 to 5 only; the check digits go to check_spanish_account
    // separately.
    auto account = [&] { return iban[1] + iban[2] + iban[3] + iban[4] + iban[5]; };

    FormEngine& f = form();
    auto help = [](const char* text) {
        const std::string t = cp(text);
        // The converted text is copied into the closure so it outlives this call.
        return [t] { return F_WHEN(1, t); };
    };
    // The flag fields accept only a blank or "+".
    auto flag = [](std::string& v) { return [&v] { return F_MENU(v, " +"); }; };
    // The account is checked when its last group is left forward (going back to mend an earlier
    // group is always possible); a wrong account keeps the cursor there.
    auto account_valid = [&] {
        const int k = console().last_key();
        // Leaving backward skips the check, so earlier groups can be reached while the account is
        // still wrong.
        if (k == key::kUp || k == key::kShiftTab) return true;
        const AccountCheck check = check_spanish_account(iban[0], account());
        if (check == AccountCheck::Blank || check == AccountCheck::Valid) return true;
        AVISO();
        message(account_message(check));
        return false;
    };
    // The whole screen is one field group, declared by this one lambda.
    std::vector<FieldGroup> groups = {[&] {
        for (int i = 0; i < 6; ++i)
            f.declare_at(11, kCols[i], bind_var(kGroups[i], iban[i]), i == 0 ? "##" : "####",
                         i == 5 ? Condition(account_valid) : Condition(), help("IBAN"));
        const char* const kFlagHelp = "[+] Obligatorio si Cta.Banco en blanco";
        if (to_pay) f.declare_at(cash_row, 34, bind_var("MEFECTIVO", cash), "#", flag(cash), help(kFlagHelp));
        if (to_refund) f.declare_at(waiver_row, 34, bind_var("MRENUNCIA", waiver), "#", flag(waiver), help(kFlagHelp));
        if (earlier_return)
            f.declare_at(receipt_row, 34, bind_var("MJUSTIFI", receipt), "#############", {},
                         help("Nº de Justificante Anterior"));
    }};

    ReviewOptions options;
    options.amount_keys = false;
    for (;;) {
        // Abandoning and accepting without edits both return true and store nothing.
        if (REVIEW_CYCLE(groups, options) != Review::AcceptedEdited) return true;
        // A pass ended before the account's last group (PgDn) is checked here: nothing is written
        // while the account is wrong.
        const AccountCheck check = check_spanish_account(iban[0], account());
        if (check == AccountCheck::Blank || check == AccountCheck::Valid) break;
        notice(account_message(check));
        // The next pass opens editable so the account can be mended; the loop ends only on a valid
        // or blank account, or on a pass that was not edited.
        options.start_editable = true;
    }

    message("GUARDANDO . . . ");
    for (int i = 0; i < 6; ++i) ba.set_text(kGroupFields[i], iban[i]);
    ba.set_text(model::BA::receipt, receipt);
    ba.set_text(model::BA::cash, cash);
    ba.set_text(model::BA::waiver, waiver);
    bool ok = true;
    // The BA row is written when any field is non-blank. It is deleted when all are blank and a
    // row was stored; otherwise nothing is touched and ok stays true.
    if (!EMPTY(ba.text(model::BA::all)))
        ok = model::write_texts<model::BA>(w, n, {ba.str()});
    else if (!stored.empty())
        ok = model::delete_texts<model::BA>(w, n);
    // The commit follows only a write that was reported as successful.
    if (report_write(ok)) COMMIT_IF_ASKED();
    blank_message_line();
    return true;
}

}  // namespace tlv
