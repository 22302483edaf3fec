// The certificate of the general meeting that approved the accounts: the meeting date (the "CE"
// row) and the "CJ" rows of declarant MNUMERO: the header (model, place, dates, audit sheets,
// announcements, attendance), the two lines of the application of the result and, by model, the
// means of convocation (C5, C6) or the two lines of the approval of the minutes (C3, C4).
//
// The application of the result. The program proposes a wording by the sign of the result of the
// year (element 10 of A_PASI1):
//   loss    "LAS PERDIDAS DEL EJERCICIO POR IMPORTE DE " + the amount without sign (11 characters,
//           2 decimals) + " EUROS,"  /  "SE COMPENSARAN CON LOS BENEFICIOS FUTUROS."
//   zero    "NO HAY RESULTADOS POSITIVOS NI NEGATIVOS QUE APLICAR."  /  blank
//   profit  "LAS BENEFICIOS DEL EJERCICIO POR IMPORTE DE " + the amount (11 characters, 2 decimals)
//           /  "EUROS, SE APLICAN SEGUN LOS TERMINOS DEL MODELO IDP2."
// Each line fits its 60 characters: the profit wording, longer than one line, carries "EUROS," to
// the start of the second line. Opening the certificate shows the stored lines as they are, unless
// they were written for another sign of the result (or never written), or the model chosen is not
// the stored one: then the proposal replaces them. Stored lines in the program's own wording
// follow the amount of the year (the proposal of the same sign replaces them).
#pragma once
#include <string>
#include <vector>

namespace tlv {

// The two lines of the application of the result (60 characters each).
struct ResultLines {
    std::string first, second;
    friend bool operator==(const ResultLines&, const ResultLines&) = default;
};
ResultLines result_proposal(double result);
// The lines the certificate shows: the stored ones, or the proposal (see above).
// `stored_sign` is the sign the stored lines were written for ('+', '-', '0'), or blank when the
// rows do not say (then it is read from the wording of the first line).
ResultLines result_lines(double result, const ResultLines& stored, bool model_changed, char stored_sign = ' ');
// The sign mark of a result as stored with its lines.
char result_sign(double result);

// The certificate's fields.
enum class CertField {
    MeetingDate, Place, Newspaper, NewsDate, GazetteDate, Means, Convocation, Present, PresentPct, Represented,
    RepresentedPct, AdoptedPct, AuditFirst, AuditLast, Result1, Result2, Minutes1, Minutes2, Signed
};
struct CertPlaced {
    CertField field;
    int col;
};
// One line of the certificate screen: its label at column 1 (UTF-8; may be empty) and its fields.
struct CertLine {
    int row;
    std::string label;
    std::vector<CertPlaced> fields;
};
// The lines of model 1 to 8, one under the other from row 7 (row 6 for model 4).
std::vector<CertLine> certificate_layout(int model);
// The title line of a model, written at (5, 1) (UTF-8).
std::string certificate_title(int model);
// Width of a field on the screen.
int cert_field_width(CertField f);

// The certificate screen. True when stored, and also when the user leaves at the model prompt
// (nothing changed); false on Esc or discard, or when accepted as shown with nothing to store.
// Storing resets MEMORIA.
bool F_CUECERTI();

}  // namespace tlv
