// The current declarant's data as one value (its working arrays and regime flags), and the store
// over the table workspace that reserves, allocates, loads and saves a declarant.
//
// Every operation that writes returns whether everything reached the tables; on false the
// workspace's error and message say why, and nothing that follows the failed write (a status
// reset, a mark) has been done.
#pragma once
#include <string>
#include <vector>

#include "model/records.h"
#include "runtime/format/format.h"
#include "runtime/table/table.h"

namespace tlv::model {

struct Declarant {
    // Working arrays (index 0 is element 1): balance sheet, profit and loss, distribution of
    // results of the current (1) and previous (2) year, and the deduction totals.
    std::vector<double> A_ACTI1, A_ACTI2, A_PASI1, A_PASI2, A_RESU1, A_RESU2, A_DIST1, A_DIST2, A_DEDUC;
    // Regime flags.
    std::string M_REGTRIBU = "0";
    std::string M_REGDEDU[7] = {" ", " ", " ", " ", " ", " ", " "};   // M_REGDEDU[k - 1] is M_REGDEDUk
    std::string M_REGCONJU = " ", M_REGGRUPO = " ", M_REGFUSIO = " ", M_RESERCAN = " ";
    std::string M_TIPOTRAN = "1", M_REDUDIME = "0";
    double M_TIPOCOOP = 0;
    double M_BASETRAN = 0, M_RESITRAN = 0, M_NORETRAN = 0, M_NOIDTRAN = 0;
    double M_AJUSPOSI = 0, M_AJUSNEGA = 0, M_APOYTRAN = 0, M_RETETRAN = 0;

    Declarant();
    // The data of a declarant that has just been created: every array zero, the flags as a new
    // declarant has them.
    void clear_new();
    bool deduction_flag(int k) const { return M_REGDEDU[k - 1] == "+"; }
};

// The rate class of a reduced-size or new entity from the first characteristics row: "0", "1",
// "4" or "5".
std::string redudime_of(const std::string& i3_first_row);

// Loads the working arrays and flags of declarant n from its DATOS and CARAC rows; missing rows
// read as zeros and blanks. EMPRE is the current work area afterwards.
void load_declarant(table::Workspace& w, int n, Declarant& d);

// ---- EMPRE: reservation, allocation, status

struct EmpreHeader {
    long recno = 0;
    std::string name;
    Date perini, perfin;
};

// THE RESERVATION. A declarant being edited is marked "R " in its CARACTER; while a workstation
// holds the mark it also holds the EMPRE table's claim numbered as the declarant (table.h,
// Area::claim), which the system drops when the workstation's process ends, however it ends. So
// a mark whose claim nobody holds was left by a workstation that stopped without leaving the menus,
// and is taken over. The claim is taken before the mark is written and let go before the mark is
// cleared, both under the row lock, which makes every test of the two one step.
enum class Pick {
    Reserved,
    TakenOver,   // reserved: the mark was left by a workstation that stopped, and is ours now
    NotFound,
    Stored,
    InUse,       // another workstation holds the row lock or the reservation
    Failed,
};
// Seeks the declarant and, with one attempt at its row lock, marks it reserved ("R " in
// CARACTER) and takes its claim, unless another workstation holds either. Stored: its ESTADO
// holds a number above 0.
[[nodiscard]] Pick reserve_declarant(table::Workspace& w, int n, EmpreHeader& h);
// Clears the reservation of the row (waiting for its lock) and lets its claim go, then releases
// every lock of the workspace. False when the write did not reach the table.
[[nodiscard]] bool release_declarant(table::Workspace& w, long recno);
// Lets the claim of declarant n go (after its row was deleted).
void release_claim(table::Workspace& w, int n);

enum class Alloc { Allocated, Exists, TooHigh, Failed };
// Under the lock of the first TEXTO row (waited for): `number` 1-998 is taken when free, 999
// takes the highest number + 1. Takes the number's claim and appends the EMPRE row with NUMERO
// and the reservation mark (Exists when another workstation holds the claim of that number).
// On Allocated, `number` and `recno` name the new row.
[[nodiscard]] Alloc allocate_declarant(table::Workspace& w, int& number, long& recno);

// The status fields of the declarant's EMPRE row.
struct Status {
    std::string ESTADO = "  ", CUENTA = "  ", MEMORIA = "  ";
};
Status read_status(table::Workspace& w, long recno);
// Which status fields a save puts back to unfinished.
enum class Reset { Estado, Memoria, All };
// Puts the fields back to two blanks under the row lock (waited for); false when the write did
// not reach the table. When `commit` is set, every table is then committed to disk.
[[nodiscard]] bool reset_status(table::Workspace& w, int n, Reset which, bool commit);
// Writes one status field ("ESTADO", "CUENTA", "MEMORIA") of the row.
[[nodiscard]] bool set_status_field(table::Workspace& w, long recno, const char* field, const std::string& value);

// ---- the declarant's records that the working arrays own

// "B ": the four rows of the balance sheet.
[[nodiscard]] bool save_balance(table::Workspace& w, int n, const Declarant& d);
// "PE" rows (profit and loss and distribution) and the result of the year into slot 10 of the
// second and fourth "B " rows.
[[nodiscard]] bool save_profit(table::Workspace& w, int n, const Declarant& d);

}  // namespace tlv::model
