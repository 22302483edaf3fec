// The program-wide state: the variables every routine shares, under the names the program gives
// them. One instance lives for the whole run (prog()); start-up fills it.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "runtime/console/screen.h"
#include "runtime/format/format.h"
#include "runtime/memfile/memfile.h"

namespace tlv {

struct Program {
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

    // ---- fixed tables
    std::vector<std::string> A_CARGO, A_REGIM, A_TRANS, A_COOPE, A_CODDIG;

    // ---- working arrays of the current declarant (index 0 is element 1)
    std::vector<double> A_ACTI1, A_ACTI2, A_PASI1, A_PASI2, A_RESU1, A_RESU2, A_DIST1, A_DIST2, A_DEDUC;

    // ---- per-declarant flags
    std::string M_REGTRIBU = "0", M_REGDEDU[7] = {" ", " ", " ", " ", " ", " ", " "}, M_REGCONJU = " ";
    double M_TIPOCOOP = 0;
    std::string M_TIPOTRAN = "1", M_REDUDIME = "0", M_REGGRUPO = " ", M_RESERCAN = " ", M_REGFUSIO = " ";
    double M_BASETRAN = 0, M_RESITRAN = 0, M_NORETRAN = 0, M_NOIDTRAN = 0;
    double M_AJUSPOSI = 0, M_AJUSNEGA = 0, M_APOYTRAN = 0, M_RETETRAN = 0;   // reset for a new declarant
};

Program& prog();

}  // namespace tlv
