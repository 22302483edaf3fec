// The form input engine: fields declared on the screen, then edited in one
// modal pass.
//
// Declaring a field (declare / declare_at) appends it to the pending list and
// shows its value at once, at the cursor, in the unselected colour. read()
// runs a pass over the pending fields and empties the list:
//  - a field whose pre-condition is false is skipped in the direction of
//    travel (forward at the start) and is never entered;
//  - the field being edited is shown in the enhanced colour; keys are read
//    through the console (which also sets the last key);
//  - a key with a hot key installed goes to its handler before anything else:
//    a buffer changed by typing is first assigned to the target (the pass
//    counts as updated), then the handler runs with the routine name, the
//    line and the name of the field being edited; afterwards the field shows
//    its target's value again and the pass's updated mark is put back to what
//    it was before the call (a value written by a handler alone does not make
//    the pass updated). A handler may end the pass (discard / end_pass):
//    the pass stops at once, without the post-condition;
//  - Enter, Down, Tab leave forward; Up, Shift-Tab backward; PgDn, PgUp,
//    Ctrl-W leave and end the pass; Esc, when escape is allowed, ends the pass
//    with the field's entry value and no post-condition, and is ignored
//    otherwise; Ins toggles insert mode (shown at row 0, column 60); Home,
//    End, Left, Right, Ctrl-Left, Ctrl-Right move; Backspace, Del, Ctrl-T,
//    Ctrl-Y delete; Ctrl-U restores the entry value;
//  - leaving a field assigns a changed buffer to the target, then asks the
//    post-condition; false keeps the cursor in the field (a date that is not a
//    day of the calendar is refused first, with "Invalid date" at row 0,
//    column 60 until the next key);
//  - filling the last position of a field leaves it as Enter does, unless
//    confirmation of input is on; Enter past the last field ends the pass,
//    Down/Tab on the last field and Up on the first keep the cursor there.
//
// Passes nest: a hot-key handler may declare fields and run a pass of its
// own (the calculator does); "the field being edited" is always the one of
// the innermost running pass, so after the inner pass the handler reaches
// the outer field again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/form/picture.h"

namespace tlv {

// What a field edits: a value read and written through a getter and a setter,
// under the name the program knows it by ("MNUMERO", "AREGIM[1]").
struct FieldTarget {
    std::string name;
    std::function<FieldValue()> get;
    std::function<void(const FieldValue&)> set;
};

// Targets over variables of the program (the reference must outlive the pass).
FieldTarget bind_var(std::string name, std::string& var);
FieldTarget bind_var(std::string name, double& var);
FieldTarget bind_var(std::string name, Date& var);
FieldTarget bind_var(std::string name, FieldValue& var);
// The display name of an array element: "AREGIM" and 1 give "AREGIM[1]".
std::string element_name(std::string_view array, int index);

using Condition = std::function<bool()>;

class FormEngine {
public:
    explicit FormEngine(Console& console) : con_(console) {}
    FormEngine(const FormEngine&) = delete;
    FormEngine& operator=(const FormEngine&) = delete;

    Console& console() { return con_; }

    // ---- program-wide input switches
    bool confirm() const { return confirm_; }
    void set_confirm(bool on) { confirm_ = on; }
    bool escape() const { return escape_; }
    void set_escape(bool on) { escape_ = on; }
    bool insert() const { return insert_; }
    void set_insert(bool on) { insert_ = on; }

    // ---- declaring fields
    // At the cursor; an empty picture is the default for the target's type
    // (a character variable's length; ten digits and the decimals in use; the
    // date format).
    void declare(FieldTarget target, std::string picture = {}, Condition valid = {}, Condition when = {});
    // Puts the cursor at (row, col) first.
    void declare_at(int row, int col, FieldTarget target, std::string picture = {}, Condition valid = {},
                    Condition when = {});
    size_t pending() const { return pending_.size(); }

    // ---- the pass
    // Edits the pending fields and empties the list; returns updated(). The
    // routine name and line are handed to hot-key handlers.
    bool read(std::string routine = {}, int line = 0);
    // Inside a pass (from a hot-key handler or a condition): ends the innermost
    // pass at once. Outside: drops the pending fields without editing them.
    void discard();
    // True when the last (or the running) pass assigned a changed buffer to a target.
    bool updated() const { return updated_; }
    bool running() const { return !passes_.empty(); }

    // ---- the field being edited (of the innermost running pass)
    // Its name in upper case; empty outside a pass.
    std::string editing_name() const;
    std::optional<FieldType> editing_type() const;
    std::optional<FieldValue> editing_value() const;
    // Writes the target of the field being edited; false (and nothing written)
    // outside a pass or when the value's type is not the field's.
    bool set_editing_value(const FieldValue& v);

private:
    struct Field {
        int row = 0, col = 0;
        FieldTarget target;
        EditTemplate tpl;
        Condition valid, when;
    };
    struct Pass {
        std::vector<Field> fields;
        int current = -1;
        bool end = false;
    };
    enum class Exit { Forward, Down, Up, EndPass, Abort };

    const Field* editing() const;
    int find(Pass& p, int from, int dir);
    int stay(Pass& p, int i);
    Exit edit(Pass& p, int index, const std::string& routine, int line);
    bool leave(Field& f, FieldEditor& ed);
    void show(const Field& f, std::string_view text, ColourPair pair);
    void show_insert();
    void show_notice(std::string_view text);
    void clear_notice();

    Console& con_;
    bool confirm_ = false;
    bool escape_ = false;
    bool insert_ = false;
    bool updated_ = false;
    std::vector<Field> pending_;
    std::vector<Pass*> passes_;
    std::optional<SavedRegion> notice_;
};

// The program's input engine, on the program's console.
FormEngine& form();

// The confirmation-of-input switch set for a scope (one-key answers read with it off); the value
// it had before comes back when the scope ends.
class ConfirmScope {
public:
    explicit ConfirmScope(bool on) : was_(form().confirm()) { form().set_confirm(on); }
    ~ConfirmScope() { form().set_confirm(was_); }
    ConfirmScope(const ConfirmScope&) = delete;
    ConfirmScope& operator=(const ConfirmScope&) = delete;

private:
    bool was_;
};

}  // namespace tlv
