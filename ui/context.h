// The program-wide state: the variables every routine shares, under the names the program gives
// them. One instance lives for the whole run (prog()); start-up fills it.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "model/declarant.h"
#include "runtime/console/screen.h"
#include "runtime/format/format.h"
#include "runtime/memfile/memfile.h"

namespace tlv {

// The variables that start-up puts back to their first values.
struct ProgramVars {
    // ---- settings: every variable whose name begins with MMEM (kept by name so that variables
    // read from the file that the program does not know are written back unchanged)
    MemStore MMEM;
    std::string mem(const char* name) const { return MMEM.text(name); }
    double memn(const char* name) const { return MMEM.number(name); }

    // ---- dialogs and screens
    std::string MOPCION = " ";
    std::string MMENSAJE;
    Date MFECHA;
    double MLONG = 66;
    double MCURSOR = 1;
    Date MTLVPERINI, MTLVPERFIN;
    Date MPERINI, MPERFIN;
    double MNUMERO = 0;
    std::string MNOMBRE = std::string(35, ' ');
    long MREGISLIS = 0;
    std::string MMARCO;     // "╔═╗║╝═╚║"
    std::string MBORRAR = std::string(9, ' ');
    SavedRegion MPANTAMENU;
    std::vector<SavedRegion> A_VENTANA;
    std::vector<std::array<int, 4>> A_MARCO;
    int M_ULTIMA_T = 0;
    std::string M_SALTO = " ";
    std::string MPASA = " ";
    // Presentation kind of the digital deposit of the accounts: "1" on a storage medium, "2" by
    // electronic submission (set by the accounts view menu; the deposit and the certificate read it).
    std::string MDEPODIGI = "1";

    // ---- fixed tables
    std::vector<std::string> A_CARGO, A_REGIM, A_TRANS, A_COOPE, A_CODDIG;

};

struct Program : ProgramVars {
    // ---- the current declarant's working arrays and flags: one value owned by the model, known
    // here under the names every routine uses (index 0 is element 1; M_REGDEDU[k - 1] is M_REGDEDUk)
    model::Declarant D;
    std::vector<double>&A_ACTI1 = D.A_ACTI1, &A_ACTI2 = D.A_ACTI2, &A_PASI1 = D.A_PASI1, &A_PASI2 = D.A_PASI2;
    std::vector<double>&A_RESU1 = D.A_RESU1, &A_RESU2 = D.A_RESU2, &A_DIST1 = D.A_DIST1, &A_DIST2 = D.A_DIST2;
    std::vector<double>& A_DEDUC = D.A_DEDUC;
    std::string& M_REGTRIBU = D.M_REGTRIBU;
    std::string (&M_REGDEDU)[7] = D.M_REGDEDU;
    std::string &M_REGCONJU = D.M_REGCONJU, &M_REGGRUPO = D.M_REGGRUPO, &M_REGFUSIO = D.M_REGFUSIO,
                &M_RESERCAN = D.M_RESERCAN, &M_TIPOTRAN = D.M_TIPOTRAN, &M_REDUDIME = D.M_REDUDIME;
    double& M_TIPOCOOP = D.M_TIPOCOOP;
    double &M_BASETRAN = D.M_BASETRAN, &M_RESITRAN = D.M_RESITRAN, &M_NORETRAN = D.M_NORETRAN,
           &M_NOIDTRAN = D.M_NOIDTRAN;
    double &M_AJUSPOSI = D.M_AJUSPOSI, &M_AJUSNEGA = D.M_AJUSNEGA, &M_APOYTRAN = D.M_APOYTRAN,
           &M_RETETRAN = D.M_RETETRAN;

    Program() = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    // Every variable back to its first value (start-up).
    void reset() {
        static_cast<ProgramVars&>(*this) = ProgramVars();
        D = model::Declarant();
    }
};

Program& prog();

}  // namespace tlv
