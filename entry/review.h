// The review cycle every entry screen follows: the stored values are first shown without editing,
// then "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios" asks: blank accepts, "+" runs the
// fields again for editing, "-" or Esc abandons.
#pragma once
#include <functional>
#include <vector>

#include "model/declarant.h"

namespace tlv {

enum class Review {
    Abandoned,        // Esc during a pass, or "-" at the question
    Accepted,         // accepted without any editable pass
    AcceptedEdited,   // accepted after at least one editable pass
};

struct ReviewOptions {
    bool start_editable = false;   // the first pass edits (a screen with nothing stored yet)
    bool amount_keys = true;       // "+" calculator and "/" converter on the fields
};

// A field group declares its fields (F_GET / form().declare_at). In a display pass every group is
// declared and discarded; in an editable pass each group is read on its own, in order.
using FieldGroup = std::function<void()>;

Review REVIEW_CYCLE(const std::vector<FieldGroup>& groups, ReviewOptions options = {});

// Saves declaration data: the status fields the data affect (ESTADO; MEMORIA; or all three) of the
// declarant MNUMERO go back to unfinished first, so that a save failing half-way never leaves a
// finished status over changed data; then `write` stores the data; then, when MMEMDOS is "-",
// everything is committed to disk. A failed write is reported on the message line (false).
bool SAVE_DECLARATION(model::Reset which, const std::function<bool()>& write);
bool COMMIT_IF_ASKED();

}  // namespace tlv
