// The filing files of a range of declarants in one run. Each declarant goes through the
// generation dialog's own step: reserved as the declarant chooser reserves it (one attempt at its
// row lock, never waited for; a declarant another workstation holds is skipped and listed),
// loaded, its file composed, checked and written under its own name in \AEAT\200 (a refused
// declaration leaves no file, and a file an earlier generation left is removed), marked as the
// one marking question of the run says (ESTADO "+ " on "+", "- " on "-") only when its file was
// written, and released. Only finished declarations (ESTADO "- " or "+ ") take part. The run
// stops after the current declarant when asked to; what was done stays done.
#pragma once
#include <functional>
#include <string>

namespace tlv::batch {

enum class Outcome { Written, Refused, InUse, Failed };

struct Step {
    int numero = 0;
    std::string nombre;
    Outcome outcome = Outcome::Failed;
    std::string message;   // the refusal or the failure (code page 850)
    std::string removed;   // the notice of an earlier file removed, or empty
};

// One declarant of the run; `variant` "P" or "E", `mark` the marking answer ("+" or "-").
Step file_one(int n, const std::string& variant, const std::string& mark);

struct Totals {
    int count = 0;   // finished declarations in the range
    int done = 0;    // declarants gone through before the run ended
    int written = 0, refused = 0, in_use = 0, failed = 0;
    bool stopped = false;
};

// The run over the finished declarations numbered from..to. `each` is told every step with its
// place (1..count) and the count; `stop` is asked after every declarant but the last.
Totals run(int from, int to, const std::string& variant, const std::string& mark,
           const std::function<void(int, int, const Step&)>& each, const std::function<bool()>& stop);

// The progress line of one step (code page 850, at most 76 characters).
std::string progress_line(int i, int count, const Step& s);

inline constexpr const char* kTitle = " 2.6.- FICHEROS INTERNET DE VARIAS EMPRESAS ";

// Main menu 2, option 6: the range dialog, the marking question, the run (one progress line per
// declarant scrolling in rows 6-20; Esc stops it after the current declarant), then the lines of
// the declarants whose file was not written (refused, in use, failed) and the totals on row 21.
void FICHLOTE();

}  // namespace tlv::batch
