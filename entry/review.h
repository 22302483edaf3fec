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

// The status reset that follows a save of declaration data: the status fields the save affects
// (ESTADO; MEMORIA; or all three) of the declarant MNUMERO back to unfinished, under the row lock;
// then, when MMEMDOS is "-", everything is committed to disk. A failed write is reported on the
// message line (false).
bool RESET_STATUS(model::Reset which);
bool COMMIT_IF_ASKED();

}  // namespace tlv
