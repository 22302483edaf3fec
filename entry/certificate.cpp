/*
 * Builds and runs the screen of the meeting certificate. The user first picks one of eight models
 * at a prompt. certificate_layout then keeps only the layout items whose model mask holds that
 * model's bit and numbers their rows, and declare binds each placed field to a member of a
 * Certificate held by F_CUECERTI. result_lines proposes the two lines on the application of the
 * result from the result in A_PASI1; it keeps the user's own wording only while the model and the
 * sign of the result are unchanged. On acceptance, the meeting date goes into the CE row, and the
 * header, the result lines and the model's extra lines are written as CJ rows.
 */
#include "entry/certificate.h"

#include <functional>

#include "ui/context.h"
#include "ui/dialogs.h"
#include "ui/tables.h"
#include "entry/accounts.h"
#include "entry/review.h"
#include "model/catalog.h"
#include "model/layouts.h"
#include "model/records.h"
#include "model/slots.h"
#include "runtime/console/console.h"
#include "runtime/format/format.h"
#include "runtime/format/trim.h"

namespace tlv {

namespace {

// The width of each free-text line: line() pads or cuts to it, and cert_field_width gives it to
// the means, result and minutes fields.
constexpr int kLineWidth = 60;

// With an 11-column amount and " EUROS," after it, this 42-character prefix fills the 60-column
// line exactly.
const char* const kLossPrefix = "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE ";
const char* const kLossSecond = "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.";
const char* const kZeroFirst = "NO HAY RESULTADOS POSITIVOS NI NEGATIVOS QUE APLICAR.";
// This prefix is 44 characters. With an 11-column amount the first profit line takes 55 columns,
// where adding " EUROS," would make 62, past kLineWidth.
const char* const kProfitPrefix = "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE ";
const char* const kProfitSecond = "EUROS, SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2.";
// The second line of the profit wording when " EUROS," still closed the first line (which then
// did not fit its row); stored lines in that wording are the program's own too.
const char* const kProfitSecondBefore = "SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2.";

// Pads with spaces to kLineWidth or cuts there, so every proposed or kept line has exactly
// kLineWidth characters.
std::string line(std::string s) {
    s.resize(kLineWidth, ' ');
    return s;
}

// rfind from position 0 can only match at the start, so this is a prefix test.
bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The sign of the result the stored lines were written for; 2 for lines never written.
int written_for(const ResultLines& stored) {
    // Used only when the header holds no sign mark. It guesses the sign from the opening words,
    // and any text that starts with neither the loss nor the zero wording counts as profit.
    if (ALLTRIM(stored.first).empty()) return 2;
    if (starts(stored.first, "LAS PERDIDAS")) return -1;
    if (starts(stored.first, "NO HAY RESULTADOS")) return 0;
    return 1;
}

// Whether the stored lines are the program's wording for that sign (whatever amount they name).
bool program_wording(const ResultLines& stored, int sign) {
    // The first line is checked by prefix, so the amount in it may differ. A proposal naming an
    // old amount therefore still counts as the program's wording and is replaced with the current
    // amount.
    const std::string second = ALLTRIM(stored.second);
    if (sign < 0) return starts(stored.first, kLossPrefix) && second == kLossSecond;
    if (sign == 0) return ALLTRIM(stored.first) == kZeroFirst && second.empty();
    // Either profit second line counts, so both splits of the profit wording are replaced by a
    // fresh proposal.
    return starts(stored.first, kProfitPrefix) && (second == kProfitSecond || second == kProfitSecondBefore);
}

// ---- the layout

constexpr unsigned bit(int model) { return 1u << model; }
// Bits 1 to 8 are set, one for each model as bit(model) gives it; bit 0 is unused because models
// start at 1.
constexpr unsigned kAll = 0x1FE;
constexpr unsigned kC34 = bit(3) | bit(4);
constexpr unsigned kC56 = bit(5) | bit(6);
constexpr unsigned kC3456 = kC34 | kC56;
// The models whose titles in certificate_title say the accounts were audited: C2, C4, C6 and C8.
constexpr unsigned kAudit = bit(2) | bit(4) | bit(6) | bit(8);

// One line of the layout: the models it appears in, its caption, and the fields placed on it with
// their columns.
struct LayoutItem {
    unsigned models;
    const char* label;
    std::vector<CertPlaced> fields;
};

using F = CertField;

// Items are listed in screen order. certificate_layout gives each kept item the next row, so this
// order is the row order.
const std::vector<LayoutItem>& layout_items() {
    static const std::vector<LayoutItem> items = {
        {kAll, "La Junta se celebró el          en", {{F::MeetingDate, 24}, {F::Place, 36}}},
        {kC34, "Junta Ordinaria convocada mediante anuncios en :", {}},
        {kC34, "a) Diario :                 en fecha", {{F::Newspaper, 13}, {F::NewsDate, 38}}},
        {kC34, "b) Boletín Ofic.Rgtro.Merc.     \"", {{F::GazetteDate, 38}}},
        {kC56, "Junta Ordinaria convocada mediante :", {}},
        {kC56, "", {{F::Means, 5}}},
        {kC34, "La Junta se celebro en  ª convocatoria", {{F::Convocation, 24}}},
        {kC3456, "Con ___ socios presentes = ___% de capital", {{F::Present, 5}, {F::PresentPct, 28}}},
        {kC3456, "Con ___ socios represen. = ___% de capital", {{F::Represented, 5}, {F::RepresentedPct, 28}}},
        {kC3456, "Acuerdos adoptados por el  ___% de capital concurrente", {{F::AdoptedPct, 28}}},
        {kAudit, "Informe de Auditores en hojas de la ___ a la ___", {{F::AuditFirst, 37}, {F::AuditLast, 46}}},
        {kAll, "Aplicar el resultado en los siguientes términos :", {}},
        {kAll, "", {{F::Result1, 5}}},
        {kAll, "", {{F::Result2, 5}}},
        {kC34, "El acta de la Junta fué aprobada :", {}},
        {kC34, "", {{F::Minutes1, 5}}},
        {kC34, "", {{F::Minutes2, 5}}},
        {kAll, "Certificación firmada en fecha :", {{F::Signed, 34}}},
    };
    return items;
}

// The values of the certificate screen.
struct Certificate {
    Date meeting, signed_on, news_date, gazette_date;
    std::string place, newspaper, means, convocation, result1, result2, minutes1, minutes2;
    // Counts and percentages are held as doubles; set_num later reports a value that does not fit
    // its stored field.
    double present = 0, present_pct = 0, represented = 0, represented_pct = 0, adopted_pct = 0;
    double audit_first = 0, audit_last = 0;
};

// A percentage of the capital: 0 to 100.
Condition percentage(const double& v) {
    // The condition reads v by reference each time it runs, so v must outlive the field;
    // F_CUECERTI's Certificate lives through the whole review. Out of range, for example 101, it
    // calls AVISO and refuses the value.
    return [&v] {
        if (v >= 0 && v <= 100) return true;
        AVISO();
        return false;
    };
}
Condition not_negative(const double& v) {
    return [&v] {
        if (v >= 0) return true;
        AVISO();
        return false;
    };
}

// Declares the field of one layout slot at its row and column, bound by name to its Certificate
// member. Text fields take the picture "@!" and numbers take "999" with their range checks.
void declare(CertField field, int row, int col, Certificate& v) {
    FormEngine& f = form();
    switch (field) {
        case F::MeetingDate: f.declare_at(row, col, bind_var("MFECJUNTA", v.meeting)); break;
        case F::Place: f.declare_at(row, col, bind_var("MLUGAR", v.place), "@!"); break;
        case F::Newspaper: f.declare_at(row, col, bind_var("MDIARIO", v.newspaper), "@!"); break;
        case F::NewsDate: f.declare_at(row, col, bind_var("MFECDIARIO", v.news_date)); break;
        case F::GazetteDate: f.declare_at(row, col, bind_var("MFECBORME", v.gazette_date)); break;
        case F::Means: f.declare_at(row, col, bind_var("MMEDIO", v.means), "@!"); break;
        case F::Convocation:
            // One digit, given with the keys "12" to F_MENU as its condition.
            f.declare_at(row, col, bind_var("MCONVOCA", v.convocation), "9",
                         [&v] { return F_MENU(v.convocation, "12"); });
            break;
        case F::Present: f.declare_at(row, col, bind_var("MPRESENTES", v.present), "999", not_negative(v.present)); break;
        case F::PresentPct:
            f.declare_at(row, col, bind_var("MPORPRESEN", v.present_pct), "999", percentage(v.present_pct));
            break;
        case F::Represented:
            f.declare_at(row, col, bind_var("MREPRESENT", v.represented), "999", not_negative(v.represented));
            break;
        case F::RepresentedPct:
            f.declare_at(row, col, bind_var("MPORREPRES", v.represented_pct), "999", percentage(v.represented_pct));
            break;
        case F::AdoptedPct:
            f.declare_at(row, col, bind_var("MPORACUERD", v.adopted_pct), "999", percentage(v.adopted_pct));
            break;
        case F::AuditFirst:
            f.declare_at(row, col, bind_var("MHOJAINI", v.audit_first), "999", not_negative(v.audit_first));
            break;
        case F::AuditLast:
            f.declare_at(row, col, bind_var("MHOJAFIN", v.audit_last), "999", not_negative(v.audit_last));
            break;
        case F::Result1: f.declare_at(row, col, bind_var("MRESULTA1", v.result1), "@!"); break;
        case F::Result2: f.declare_at(row, col, bind_var("MRESULTA2", v.result2), "@!"); break;
        case F::Minutes1: f.declare_at(row, col, bind_var("MACTA1", v.minutes1), "@!"); break;
        case F::Minutes2: f.declare_at(row, col, bind_var("MACTA2", v.minutes2), "@!"); break;
        case F::Signed: f.declare_at(row, col, bind_var("MFECFIRMA", v.signed_on)); break;
    }
}

// The meeting and signing date of a new certificate.
Date default_date() { return Date::from_ymd(2020, 6, 30); }

// The certificate's place by default: the first 15 characters of the declarant's municipality.
std::string municipality(int n) {
    // Switches the workspace to the declarant table only for the seek and then restores the
    // previous selection, so the caller's selected area is unchanged.
    table::Workspace& w = db();
    const int remembered = w.selected();
    w.select(model::kEmpre.alias);
    // A declarant that is not found gives an empty name, which the resize below turns into 15
    // spaces.
    std::string m = w.cur().seek(static_cast<double>(n)) ? w.cur().text(model::empre::MUNIC.name) : std::string();
    w.select(remembered);
    m.resize(15, ' ');
    return m.substr(0, 15);
}

// The model chosen at the prompt over the table of models: "1" to "8", or "-".
std::string ask_model(const std::string& stored) {
    Console& c = console();
    F_ABRECUAD(7, 38, 22, 79, " TABLA DE MODELOS ");
    c.clear_region(20, 39, 20, 78);
    c.write_at(11, 40, "TIPO SOCIEDAD   JUNTA       AUDITORIA");
    static const char* const kModels[8] = {
        " C1  S.A./S.L.  UNIVERSAL   NO", " C2  S.A./S.L.  UNIVERSAL   SI", " C3  ANONIMA    CONVOCADA   NO",
        " C4  ANONIMA    CONVOCADA   SI", " C5  LIMITADA   CONVOCADA   NO", " C6  LIMITADA   CONVOCADA   SI",
        " C7  UNIPERSONAL            NO", " C8  UNIPERSONAL            SI",
    };
    for (int i = 0; i < 8; ++i) c.write_at(13 + i, 40, kModels[i]);
    // The prompt starts from the first character of the stored model, or a blank when none is
    // stored.
    std::string answer = stored.empty() ? " " : stored.substr(0, 1);
    {
        ConfirmScope one_key(false);
        AVISO();
        message(cp("¿ MODELO ? [C ]   [-] Salir"));
        // One character, given with the keys "12345678-" to F_MENU as its condition. The window
        // and the message line are cleared whichever answer comes back.
        form().declare_at(23, 17, bind_var("MMODELO", answer), "#", [&answer] { return F_MENU(answer, "12345678-"); });
        form().read();
    }
    F_CIERCUAD();
    blank_message_line();
    return answer;
}

}  // namespace

// ---- the application of the result

ResultLines result_proposal(double result) {
    // The result is rounded with r2 before its sign is taken, as in result_sign and result_lines,
    // so the three agree on zero. A loss names its absolute amount.
    result = r2(result);
    if (result < 0) return {line(kLossPrefix + STR(-result, 11, 2) + " EUROS,"), line(kLossSecond)};
    if (result == 0) return {line(kZeroFirst), line("")};
    return {line(kProfitPrefix + STR(result, 11, 2)), line(kProfitSecond)};
}

// Returns '-', '+' or '0'. This mark is stored in the header so that a later run knows which sign
// the lines were written for.
char result_sign(double result) {
    result = r2(result);
    return result < 0 ? '-' : result > 0 ? '+' : '0';
}

ResultLines result_lines(double result, const ResultLines& stored, bool model_changed, char stored_sign) {
    result = r2(result);
    // A stored mark of '-', '0' or '+' decides which sign the lines were written for. With both
    // lines blank they count as never written (2, which matches no sign); otherwise the sign is
    // guessed from the text. For example, a mark of '-' with a result now of +300 gives -1 against
    // 1, so the profit proposal replaces the lines.
    const int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
    const int written = ALLTRIM(stored.first).empty() && ALLTRIM(stored.second).empty() ? 2
                        : stored_sign == '-'                                            ? -1
                        : stored_sign == '0'                                            ? 0
                        : stored_sign == '+'                                            ? 1
                                                                                        : written_for(stored);
    if (model_changed || written != sign || program_wording(stored, sign)) return result_proposal(result);
    // The user's own wording for the same sign and model is kept, padded or cut to the line width.
    return {line(stored.first), line(stored.second)};
}

// ---- the layout

std::vector<CertLine> certificate_layout(int model) {
    std::vector<CertLine> out;
    // Model 4 has the most lines, 16, so it starts one row higher and ends at row 21; model 3's 15
    // lines run from row 7 to 21.
    int row = model == 4 ? 6 : 7;
    for (const LayoutItem& item : layout_items())
        if (item.models & bit(model)) out.push_back({row++, item.label, item.fields});
    return out;
}

std::string certificate_title(int model) {
    static const char* const kTitles[8] = {
        "Modelo C1 : S.A./S.L. Junta Universal Sin Auditoría",
        "Modelo C2 : S.A./S.L. Junta Universal Con Auditoría",
        "Modelo C3 : Sociedad Anónima Junta Convocada Sin Auditoría",
        "Modelo C4 : Sociedad Anónima Junta Convocada Con Auditoría",
        "Modelo C5 : Sociedad Limitada Junta Convocada Sin Auditoría",
        "Modelo C6 : Sociedad Limitada Junta Convocada Con Auditoría",
        "Modelo C7 : Sociedad Unipersonal              Sin Auditoría",
        "Modelo C8 : Sociedad Unipersonal              Con Auditoría",
    };
    // Any number outside 1 to 8 has no title.
    return model >= 1 && model <= 8 ? kTitles[model - 1] : "";
}

int cert_field_width(CertField f) {
    switch (f) {
        case F::MeetingDate:
        case F::NewsDate:
        case F::GazetteDate:
        case F::Signed: return 8;
        case F::Place:
        case F::Newspaper: return 15;
        case F::Means:
        case F::Result1:
        case F::Result2:
        case F::Minutes1:
        case F::Minutes2: return kLineWidth;
        case F::Convocation: return 1;
        // The remaining fields are the three-digit counts, percentages and audit pages.
        default: return 3;
    }
}

// ---- the screen

bool F_CUECERTI() {
    Program& p = prog();
    Console& c = console();
    table::Workspace& w = db();
    const int n = static_cast<int>(p.MNUMERO);

    // The CE text gives the meeting date. The CJ texts are the header (row 0), the two result
    // lines (rows 1 and 2) and the model's extra lines from row 3.
    const std::vector<std::string> ce_rows = model::read_texts<model::CE>(w, n, 1);
    const std::vector<std::string> cj = model::read_texts<model::CJ>(w, n);
    // A certificate counts as stored when any CJ row exists; only then are the header values and
    // the prompt's default model taken from it.
    const bool stored = !cj.empty();
    model::Text<model::CE> ce(ce_rows.empty() ? std::string() : ce_rows[0]);
    model::Text<model::CJHeader> header(stored ? cj[0] : std::string());
    // Lines past the stored rows read as empty.
    auto stored_line = [&cj](size_t i) {
        return model::Text<model::CJLine>(i < cj.size() ? cj[i] : std::string()).text(model::CJLine::line);
    };

    Certificate v;
    v.meeting = ce_rows.empty() ? default_date() : ce.date(model::CE::meeting);
    if (stored) {
        v.place = header.text(model::CJHeader::place);
        v.signed_on = header.date(model::CJHeader::signed_on);
        v.audit_first = header.num(model::CJHeader::audit_first), v.audit_last = header.num(model::CJHeader::audit_last);
        v.newspaper = header.text(model::CJHeader::newspaper);
        v.news_date = header.date(model::CJHeader::news_date), v.gazette_date = header.date(model::CJHeader::gazette_date);
        v.convocation = header.text(model::CJHeader::convocation);
        v.present = header.num(model::CJHeader::present), v.present_pct = header.num(model::CJHeader::present_pct);
        v.represented = header.num(model::CJHeader::represented), v.represented_pct = header.num(model::CJHeader::represented_pct);
        v.adopted_pct = header.num(model::CJHeader::adopted_pct);
        if (v.convocation == " ") v.convocation = "1";   // a model without convocation stored none
    } else {
        // A new certificate starts from the declarant's municipality, the default date, a blank
        // newspaper and the first convocation.
        v.place = municipality(n);
        v.signed_on = default_date();
        v.newspaper = std::string(15, ' ');
        v.convocation = "1";
    }

    draw_title_band(" 1.6.3.- CERTIFICACION DE JUNTA ");
    c.clear_region(5, 1, 21, 78);
    const std::string answer = ask_model(stored ? header.text(model::CJHeader::model_kind) : std::string());
    // Leaving at the model prompt returns true without storing anything.
    if (answer == "-") return true;
    // The digit answered becomes the model number.
    const int model = answer[0] - '0';
    // A new certificate never counts as a changed model.
    const bool model_changed = stored && header.text(model::CJHeader::model_kind) != answer;

    const ResultLines stored_result{stored_line(1), stored_line(2)};
    // The result of the year as it stands in the current-year liabilities; the element number is
    // one-based, hence the minus 1.
    const double result = p.A_PASI1[model::B_LIAB_RESULT - 1];
    const std::string stored_sign = stored ? header.text(model::CJHeader::result_sign) : std::string();
    const ResultLines shown =
        result_lines(result, stored_result, model_changed, stored_sign.empty() ? ' ' : stored_sign[0]);
    v.result1 = shown.first, v.result2 = shown.second;
    // Row 3 holds the means for models 5 and 6 and the first minutes line for models 3 and 4, so
    // both members start from it. Only the member the layout declares is shown and saved.
    v.means = stored_line(3);
    v.minutes1 = stored_line(3), v.minutes2 = stored_line(4);

    c.write_at(5, 1, cp(certificate_title(model)));
    const std::vector<CertLine> layout = certificate_layout(model);
    for (const CertLine& l : layout) c.write_at(l.row, 1, cp(l.label));
    std::vector<FieldGroup> groups = {[&] {
        for (const CertLine& l : layout)
            for (const CertPlaced& pl : l.fields) declare(pl.field, l.row, pl.col, v);
    }};
    ReviewOptions options;
    // A new certificate opens ready for typing, while a stored one is shown first. amount_keys is
    // off because none of these fields is an amount.
    options.start_editable = !stored;
    options.amount_keys = false;
    const Review r = REVIEW_CYCLE(groups, options);
    if (r == Review::Abandoned) return false;
    // Accepted as shown: stored only when what is shown is not what is stored (another model, or
    // result lines proposed again).
    if (r == Review::Accepted && !model_changed && ResultLines{v.result1, v.result2} == stored_result &&
        stored_sign == std::string(1, result_sign(result)))
        return false;

    // Every value now goes into the CE and CJ texts. The sign mark is written for the current
    // result, so a later run can tell whether the lines still match it.
    ce.set_date(model::CE::meeting, v.meeting);
    header.set_text(model::CJHeader::model_kind, answer);
    header.set_text(model::CJHeader::result_sign, std::string(1, result_sign(result)));
    header.set_text(model::CJHeader::place, v.place);
    header.set_date(model::CJHeader::signed_on, v.signed_on);
    header.set_text(model::CJHeader::newspaper, v.newspaper);
    header.set_date(model::CJHeader::news_date, v.news_date);
    header.set_date(model::CJHeader::gazette_date, v.gazette_date);
    header.set_text(model::CJHeader::convocation, v.convocation);
    // The numbers were held to three digits by their fields.
    bool fits = header.set_num(model::CJHeader::audit_first, v.audit_first) && header.set_num(model::CJHeader::audit_last, v.audit_last) &&
                header.set_num(model::CJHeader::present, v.present) && header.set_num(model::CJHeader::present_pct, v.present_pct) &&
                header.set_num(model::CJHeader::represented, v.represented) &&
                header.set_num(model::CJHeader::represented_pct, v.represented_pct) && header.set_num(model::CJHeader::adopted_pct, v.adopted_pct);
    // set_num reported a value its field cannot hold; nothing is written and the user is told.
    if (!fits) {
        notice(cp("¡ CERTIFICACION NO GUARDADA: UN NUMERO NO CABE EN SU CAMPO ! ... "));
        return false;
    }
    // Each line row starts from the stored row of the same index, so its other columns are kept
    // and only the line text is replaced.
    auto cj_line = [&cj](size_t i, const std::string& text) {
        model::Text<model::CJLine> row(i < cj.size() ? cj[i] : std::string());
        row.set_text(model::CJLine::line, text);
        return row.str();
    };
    // Models other than 3 to 6 store only the header and the two result lines.
    std::vector<std::string> rows = {header.str(), cj_line(1, v.result1), cj_line(2, v.result2)};
    if (model == 5 || model == 6) rows.push_back(cj_line(3, v.means));
    if (model == 3 || model == 4) rows.push_back(cj_line(3, v.minutes1)), rows.push_back(cj_line(4, v.minutes2));
    // Both texts are written inside SAVE_DECLARATION with the Memoria reset, and its result is
    // returned as the function's result.
    return SAVE_DECLARATION(model::Reset::Memoria, [&] {
        return model::write_texts<model::CE>(w, n, {ce.str()}) && model::write_texts<model::CJ>(w, n, rows);
    });
}

}  // namespace tlv
