// The certificate of the general meeting: the application-of-result lines (as a table of results
// and stored lines), the layout of each model, and the screen: a loss with model C3, a certificate
// opened twice, leaving at the model prompt, a model switched and stored as shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amounts_support.h"
#include "ui/context.h"
#include "ui/tables.h"
#include "entry/certificate.h"
#include "model/catalog.h"
#include "model/records.h"
#include "program.h"

using namespace tlv;
using namespace amounts_test;
using tlvtest::ProgramFixture;

namespace {

// Every screen test works on this declarant number, and carac reads that declarant's rows back.
constexpr int kN = 52;

// Pads or cuts a line to the 60 characters of a result line, so a 42-character wording compares as
// itself plus 18 blanks, the way stored and shown lines come back.
std::string w60(std::string s) {
    s.resize(60, ' ');
    return s;
}

// Reads the text rows of one type for declarant kN from the shared workspace, in the order they
// are stored.
std::vector<std::string> carac(const std::string& type) { return model::read_texts(db(), kN, type); }

// Only the first 60 characters of a stored row are the line itself, so checks ignore the rest of
// the row.
std::string line_of(const std::string& row) { return row.substr(0, 60); }

}  // namespace

TEST(CertificateResult, TableOfResultsAndStoredLines) {
    // The amount fills eleven characters after "IMPORTE DE ", with no sign, so 1234.56 takes four
    // leading blanks and 99999999.99 fills the field exactly.
    const std::string loss1 = "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,";
    const std::string loss2 = "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.";
    const std::string zero1 = "NO HAY RESULTADOS POSITIVOS NI NEGATIVOS QUE APLICAR.";
    const std::string profit1 = "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE     2500.00";
    const std::string profit2 = "EUROS, SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2.";
    const std::string mine1 = "A RESERVAS VOLUNTARIAS LA TOTALIDAD DEL BENEFICIO.";
    const std::string memoria = "EL RESULTADO SE APLICA SEGUN LOS TERMINOS DE LA MEMORIA.";
    struct Case {
        const char* what;
        double result;
        std::string stored1, stored2;
        bool model_changed;
        std::string want1, want2;
        // Left blank by default through the member initialiser, so the earlier rows run the rules
        // that hold when no sign was stored with the lines.
        char sign = ' ';   // the sign stored with the lines (blank: rows that do not say)
    };
    // Without a sign, a stored line in the program's own wording is replaced by the current
    // proposal, and the user's own lines stay unless the model changed. With a sign, the user's
    // lines stay only when the stored sign matches the result's sign. A result of 0.004 still gets
    // the no-result wording.
    const Case cases[] = {
        {"loss, nothing stored", -1234.56, "", "", false, loss1, loss2},
        {"loss, a profit stored", -1234.56, profit1, profit2, false, loss1, loss2},
        {"loss, own wording of another amount", -1234.56, "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE        1.00 EUROS,",
         loss2, false, loss1, loss2},
        {"loss, the user's second line", -1234.56, loss1, "SE COMPENSARAN CON RESERVAS VOLUNTARIAS.", false, loss1,
         "SE COMPENSARAN CON RESERVAS VOLUNTARIAS."},
        {"zero", 0, "", "", false, zero1, ""},
        {"zero, a loss stored", 0.004, loss1, loss2, false, zero1, ""},
        {"profit, nothing stored", 2500, "", "", false, profit1, profit2},
        {"profit, a loss stored", 2500, loss1, loss2, false, profit1, profit2},
        {"profit, no result stored", 2500, zero1, "", false, profit1, profit2},
        {"profit, own wording of another amount", 2500,
         "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE      900.00", profit2, false, profit1, profit2},
        {"profit, the earlier cut wording", 2500, "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE      900.00 EURO",
         "SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2.", false, profit1, profit2},
        {"profit, the user's lines stay", 2500, mine1, "", false, mine1, ""},
        {"profit, the memoria wording stays", 2500, memoria, "", false, memoria, ""},
        {"profit, the user's lines with another model", 2500, mine1, "", true, profit1, profit2},
        {"loss, the user's lines with another model", -1234.56, loss1, "SE COMPENSARAN CON RESERVAS.", true, loss1,
         loss2},
        // With the sign stored, the user's own first line stays whatever the sign of the result.
        {"loss, the user's lines written for a loss", -1234.56, mine1, "", false, mine1, "", '-'},
        {"zero, the user's lines written for no result", 0, memoria, "", false, memoria, "", '0'},
        {"profit, the user's lines written for a profit", 2500, mine1, "", false, mine1, "", '+'},
        {"profit, the user's lines written for a loss", 2500, mine1, "", false, profit1, profit2, '-'},
        {"loss, the user's lines written for a profit", -1234.56, memoria, "", false, loss1, loss2, '+'},
        {"loss, the program's wording is brought up to date", -1234.56,
         "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE        1.00 EUROS,", loss2, false, loss1, loss2, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the stored and the expected lines go through w60, because result_lines works on
        // full 60-character lines.
        const ResultLines got = result_lines(c.result, {w60(c.stored1), w60(c.stored2)}, c.model_changed, c.sign);
        EXPECT_EQ(got.first, w60(c.want1));
        EXPECT_EQ(got.second, w60(c.want2));
    }
    // Opening after opening, the lines shown and stored stay what they are.
    ResultLines lines = result_proposal(2500);
    for (int i = 0; i < 3; ++i) lines = result_lines(2500, lines, false);
    EXPECT_EQ(lines, result_proposal(2500));
    // Every wording fits its line, up to the largest amount of the screens.
    for (double v : {-99999999.99, -0.01, 0.0, 0.01, 99999999.99}) {
        const ResultLines p = result_proposal(v);
        EXPECT_EQ(p.first.size(), 60u) << v;
        EXPECT_EQ(p.second.size(), 60u) << v;
        EXPECT_EQ(p.first.find('*'), std::string::npos) << v;
    }
}

TEST(CertificateLayout, EachModelsLinesRowByRow) {
    struct Case {
        int model;
        int first, apply, signed_row;   // rows of the first line, "Aplicar el resultado", the signing
        int ads, means, attendance, audit, minutes;   // rows of the optional lines (0: absent)
    };
    // A 0 in the optional columns means no line of the layout starts with that label.
    const Case cases[] = {
        {1, 7, 8, 11, 0, 0, 0, 0, 0},       {2, 7, 9, 12, 0, 0, 0, 8, 0},     {3, 7, 15, 21, 8, 0, 12, 0, 18},
        {4, 6, 15, 21, 7, 0, 11, 14, 18},   {5, 7, 13, 16, 0, 8, 10, 0, 0},   {6, 7, 14, 17, 0, 8, 10, 13, 0},
        {7, 7, 8, 11, 0, 0, 0, 0, 0},       {8, 7, 9, 12, 0, 0, 0, 8, 0},
    };
    // rfind(prefix, 0) == 0 is a starts-with test. The lambda returns the row of the first
    // matching line, or 0 when none matches, which is the table's mark for an absent line. An
    // empty prefix never matches.
    auto row_of = [](const std::vector<CertLine>& l, const std::string& prefix) {
        for (const CertLine& c : l)
            if (!prefix.empty() && c.label.rfind(prefix, 0) == 0) return c.row;
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::vector<CertLine> l = certificate_layout(c.model);
        EXPECT_EQ(l.front().row, c.first);
        EXPECT_EQ(row_of(l, "La Junta se celebró el"), c.first);
        EXPECT_EQ(row_of(l, "Aplicar el resultado"), c.apply);
        EXPECT_EQ(row_of(l, "Certificación firmada"), c.signed_row);
        EXPECT_EQ(row_of(l, "Junta Ordinaria convocada mediante anuncios"), c.ads);
        EXPECT_EQ(row_of(l, "Junta Ordinaria convocada mediante :"), c.means);
        EXPECT_EQ(row_of(l, "Con ___ socios presentes"), c.attendance);
        EXPECT_EQ(row_of(l, "Informe de Auditores"), c.audit);
        EXPECT_EQ(row_of(l, "El acta de la Junta"), c.minutes);
        // One line per row, inside the working area; every field inside the frame and clear of the
        // others on its row.
        for (size_t i = 0; i < l.size(); ++i) {
            // Lines follow one per row from the first line's row, with no gaps, and none may pass
            // row 21.
            EXPECT_EQ(l[i].row, c.first + static_cast<int>(i));
            EXPECT_LE(l[i].row, 21);
            int end = 0;
            // end holds the last column of the previous field on the row, so a field at column 10
            // with width 8 ends at 17 and the next field must start at 18 or later.
            for (const CertPlaced& f : l[i].fields) {
                EXPECT_GT(f.col, end);
                end = f.col + cert_field_width(f.field) - 1;
                EXPECT_LE(end, 78);
            }
        }
        EXPECT_FALSE(certificate_title(c.model).empty());
    }
}

TEST(CertificateScreen, LossWithModelThreeStoredAndShownAgain) {
    ProgramFixture pf;
    add_declarant(kN);   // status "L - + "
    // The tenth element of A_PASI1 is the result the certificate words; a negative value gives the
    // loss wording.
    prog().A_PASI1[9] = -1234.56;
    // The bell count is recorded before the percentage is typed, so exactly one new bell shows the
    // refusal.
    long bells = 0;
    // Each step types its keys, then runs its checks on the screen as it stands at that point.
    play(pf, {
                 {"",
                  [&] {   // the table of models and the prompt
                      EXPECT_EQ(pf.at(8, 49, 18), " TABLA DE MODELOS ");
                      EXPECT_EQ(pf.at(15, 40, 30), " C3  ANONIMA    CONVOCADA   NO");
                      EXPECT_EQ(pf.at(20, 40, 30), " C8  UNIPERSONAL            SI");
                      EXPECT_EQ(pf.at(23, 4, 27), "¿ MODELO ? [C ]   [-] Salir");
                  }},
                 {"3",
                  [&] {   // a new certificate: editable at once, the window closed
                      EXPECT_TRUE(prog().A_VENTANA.empty());
                      EXPECT_EQ(pf.at(5, 1, 58), "Modelo C3 : Sociedad Anónima Junta Convocada Sin Auditoría");
                      // The signing date is shown here before anything is typed, and it is stored
                      // as SIGNED below.
                      EXPECT_EQ(pf.at(7, 24, 8), "30-06-20");
                      EXPECT_EQ(pf.at(15, 1, 20), "Aplicar el resultado");
                      EXPECT_EQ(pf.at(16, 5, 60), "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,");
                      EXPECT_EQ(pf.at(17, 5, 42), "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.");
                      EXPECT_EQ(pf.at(21, 1, 32), "Certificación firmada en fecha :");
                  }},
                 {"{Enter}{Enter}el pais{Enter}010619020619" "2" "5{Enter}",
                  [&] { bells = pf.bells(); }},
                 {"150",
                  [&] {   // a percentage above 100 is refused when the field is filled
                      // The 150 stays in the field, so the next step starts with keys that
                      // overwrite it.
                      EXPECT_EQ(pf.bells(), bells + 1);
                  }},
                 {"60{Enter}2{Enter}20{Enter}80{Enter}{Enter}{Enter}aprobada en la misma junta{Enter}{Enter}{Enter}",
                  [&] { EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?"); }},
                 {"{Enter}", {}},
             });
    EXPECT_TRUE(F_CUECERTI());
    // The five CJ rows are the header, the two result lines and the two minutes lines typed on
    // rows 18 and 19.
    const auto cj = carac("CJ");
    ASSERT_EQ(cj.size(), 5u);
    model::TextRow h(model::carac::CJ_HEADER, cj[0]);
    EXPECT_EQ(h.text("MODEL"), "3");
    // Text fields are stored in upper case and padded: "el pais" becomes "EL PAIS" plus eight
    // blanks. Dates typed as six digits, such as 010619, are stored as "01-06-19".
    EXPECT_EQ(h.text("NEWSPAPER"), "EL PAIS        ");
    EXPECT_EQ(h.text("NEWSDATE"), "01-06-19");
    EXPECT_EQ(h.text("GAZETTEDATE"), "02-06-19");
    EXPECT_EQ(h.text("SIGNED"), "30-06-20");
    EXPECT_EQ(h.text("CONVOCATION"), "2");
    // The five numbers typed (5, 60, 2, 20, 80) each fill three characters, right-aligned, from
    // offset 62 of the header.
    EXPECT_EQ(cj[0].substr(62, 15), "  5 60  2 20 80");
    EXPECT_EQ(line_of(cj[1]), "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE     1234.56 EUROS,");
    EXPECT_EQ(line_of(cj[2]), w60("SE COMPENSARAN CON LOS BENEFICIOS FUTUROS."));
    EXPECT_EQ(line_of(cj[3]), w60("APROBADA EN LA MISMA JUNTA"));
    EXPECT_EQ(line_of(cj[4]), w60(""));
    const auto ce = carac("CE");
    ASSERT_EQ(ce.size(), 1u);
    // The CE row keeps the signing date after 17 blanks.
    EXPECT_EQ(ce[0].substr(0, 25), std::string(17, ' ') + "30-06-20");
    // Storing the certificate clears the fifth character of the status that add_declarant set.
    EXPECT_EQ(status_of(kN), "L -   ");

    // Opened again: read-only, the minutes are the stored rows 4 and 5; accepted as shown, nothing
    // is stored.
    play(pf, {{"{Enter}",
               [&] {
                   // A stored certificate opens straight at the confirmation prompt, with its
                   // stored values shown.
                   EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?");
                   EXPECT_EQ(pf.at(19, 5, 26), "APROBADA EN LA MISMA JUNTA");
                   EXPECT_EQ(pf.at(12, 5, 3), "  5");
               }},
              {"{Enter}", {}}});
    EXPECT_FALSE(F_CUECERTI());
    // Accepting without change leaves the CJ rows byte for byte as stored.
    EXPECT_EQ(carac("CJ"), cj);
}

TEST(CertificateScreen, OpenedTwiceKeepsTheLinesTheUserTyped) {
    // A profit, a loss and no result: the user's lines stay, opening after opening.
    for (double result : {2500.0, -1234.56, 0.0}) {
        SCOPED_TRACE(result);
        ProgramFixture pf;
        add_declarant(kN);
        prog().A_PASI1[9] = result;
        const ResultLines proposal = result_proposal(result);
        // Model 1 puts the result lines on rows 9 and 10.
        play(pf, {{"1",
                   [&] {   // the program's wording, each line within its 60 characters
                       EXPECT_EQ(pf.at(9, 5, 60), proposal.first);
                       EXPECT_EQ(pf.at(10, 5, 60), proposal.second);
                   }},
                  {"{Enter}{Enter}{Ctrl-Y}a reservas voluntarias{Enter}{Ctrl-Y}{Enter}{Enter}{Enter}", {}}});
        EXPECT_TRUE(F_CUECERTI());
        const auto stored = carac("CJ");
        // Model 1 has no minutes lines, so only the header and the two result lines are stored.
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(line_of(stored[1]), w60("A RESERVAS VOLUNTARIAS"));
        EXPECT_EQ(line_of(stored[2]), w60(""));

        // Two more openings check that the user's wording survives repeated reading as well as the
        // first one.
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            play(pf, {{"{Enter}",
                       [&] {
                           EXPECT_EQ(pf.at(9, 5, 22), "A RESERVAS VOLUNTARIAS");
                           EXPECT_EQ(pf.at(10, 5, 10), std::string(10, ' '));
                       }},
                      {"{Enter}", {}}});
            EXPECT_FALSE(F_CUECERTI());
            EXPECT_EQ(carac("CJ"), stored);
        }
        // The result changes sign: the lines written for the other sign give way to the proposal.
        prog().A_PASI1[9] = result > 0 ? -1.0 : 1.0;
        play(pf, {{"{Enter}",
                   [&] { EXPECT_EQ(pf.at(9, 5, 60), result_proposal(prog().A_PASI1[9]).first); }},
                  {"{Enter}", {}}});
        EXPECT_TRUE(F_CUECERTI());
    }
}

TEST(CertificateScreen, LeavingAtTheModelPromptChangesNothing) {
    ProgramFixture pf;
    add_declarant(kN);
    // "-" at the model prompt leaves before any certificate is built.
    play(pf, {{"-", {}}});
    EXPECT_TRUE(F_CUECERTI());
    EXPECT_TRUE(prog().A_VENTANA.empty());
    // The table of models is no longer on the screen.
    EXPECT_NE(pf.at(15, 40, 30), " C3  ANONIMA    CONVOCADA   NO");
    // No CARAC row of any type is written.
    EXPECT_EQ(row_count("CARAC"), 0);
    EXPECT_EQ(status_of(kN), "L - + ");
}

TEST(CertificateScreen, SwitchingModelThreeToOneStoresAsShownAndLeavesRowsFourAndFive) {
    ProgramFixture pf;
    add_declarant(kN);
    prog().A_PASI1[9] = -100;
    // The header is built field by field, like a certificate already stored with model 3 and its
    // numeric fields at zero.
    model::TextRow h(model::carac::CJ_HEADER);
    h.set_text("MODEL", "3");
    h.set_text("PLACE", "MADRID");
    h.set_text("CONVOCATION", "1");
    for (const char* f : {"AUDITFIRST", "AUDITLAST", "PRESENT", "PRESENTPCT", "REPRESENTED", "REPRESENTEDPCT", "ADOPTEDPCT"})
        ASSERT_TRUE(h.set_num(f, 0));
    const std::string loss1 = "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE      100.00 EUROS,";
    // Rows 4 and 5 are model 3's minutes lines, which model 1 does not show.
    ASSERT_TRUE(model::write_texts<tlv::model::CJ>(db(), kN,
                                   {h.str(), loss1, "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS.", "ACTA UNO", "ACTA DOS"}));
    const auto before = carac("CJ");
    // Because a certificate is stored, choosing model 1 opens it read-only with the stored place.
    play(pf, {{"1",
               [&] {   // read-only: a certificate is stored
                   EXPECT_EQ(pf.at(23, 4, 12), "¿ CORRECTO ?");
                   EXPECT_EQ(pf.at(7, 36, 6), "MADRID");
               }},
              {"{Enter}", {}}});
    EXPECT_TRUE(F_CUECERTI());
    const auto after = carac("CJ");
    ASSERT_EQ(after.size(), 5u);
    // Only the model character changes; the rest of the header, up to offset 77, is kept as
    // stored.
    EXPECT_EQ(after[0].substr(0, 1), "1");
    EXPECT_EQ(after[0].substr(1, 76), before[0].substr(1, 76));
    // Offset 77 of the header holds the sign for which the lines were written, here a loss.
    EXPECT_EQ(after[0].substr(77, 1), "-");   // the lines are written for a loss
    EXPECT_EQ(line_of(after[1]), loss1);
    // Rows 4 and 5 are written back unchanged even though model 1 has no place for them.
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(after[4], before[4]);
    // Storing clears the fifth status character, as in the first screen test.
    EXPECT_EQ(status_of(kN), "L -   ");
}
