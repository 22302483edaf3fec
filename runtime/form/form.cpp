/*
 * Collects declared fields, binds program variables as field targets and runs modal editing passes
 * over them. declare records the cursor position, compiles a template from the target's current
 * value and shows it at once. read moves the pending list into a Pass on its own stack frame,
 * pushes a pointer to it on passes_, and alternates edit with find or stay until no field is left
 * or the pass is ended. edit reads keys through the console, giving hot keys priority over editing
 * keys, and leave assigns the buffer and asks the post-condition. discard and the editing
 * accessors act on the innermost pass through passes_, so they reach a pass only while its read is
 * running.
 */
#include "runtime/form/form.h"

#include "runtime/console/cp850.h"

namespace tlv {

namespace {

// The insert marker and the invalid-date notice share this spot, so a notice covers "Ins" until
// clear_notice puts back the saved cells.
constexpr int kNoticeRow = 0;
constexpr int kNoticeCol = 60;
constexpr std::string_view kInvalidDate = "Invalid date";

}  // namespace

// ---- targets

FieldTarget bind_var(std::string name, std::string& var) {
    // The setter ignores a value of another alternative, so a mismatched type leaves the variable
    // unchanged.
    return {std::move(name), [&var] { return FieldValue{var}; },
            [&var](const FieldValue& v) {
                if (const std::string* s = std::get_if<std::string>(&v)) var = *s;
            }};
}

FieldTarget bind_var(std::string name, double& var) {
    return {std::move(name), [&var] { return FieldValue{var}; },
            [&var](const FieldValue& v) {
                if (const double* d = std::get_if<double>(&v)) var = *d;
            }};
}

FieldTarget bind_var(std::string name, Date& var) {
    return {std::move(name), [&var] { return FieldValue{var}; },
            [&var](const FieldValue& v) {
                if (const Date* d = std::get_if<Date>(&v)) var = *d;
            }};
}

// Unlike the typed overloads, any alternative is stored, so the variable's type follows the value
// set.
FieldTarget bind_var(std::string name, FieldValue& var) {
    return {std::move(name), [&var] { return var; }, [&var](const FieldValue& v) { var = v; }};
}

std::string element_name(std::string_view array, int index) {
    return std::string(array) + "[" + std::to_string(index) + "]";
}

// ---- declaring

void FormEngine::declare(FieldTarget target, std::string picture, Condition valid, Condition when) {
    Field f;
    f.row = con_.row();
    f.col = con_.col();
    // A target without a getter is compiled from a default-constructed FieldValue.
    const FieldValue v = target.get ? target.get() : FieldValue{};
    const std::string* s = std::get_if<std::string>(&v);
    // The string's length lets an empty picture default to the variable's width; other types pass
    // 0.
    f.tpl = EditTemplate::compile(type_of(v), picture, s ? static_cast<int>(s->size()) : 0);
    f.target = std::move(target);
    f.valid = std::move(valid);
    f.when = std::move(when);
    show(f, f.tpl.text(v), ColourPair::Unselected);
    pending_.push_back(std::move(f));
}

void FormEngine::declare_at(int row, int col, FieldTarget target, std::string picture, Condition valid,
                            Condition when) {
    con_.set_pos(row, col);
    declare(std::move(target), std::move(picture), std::move(valid), std::move(when));
}

void FormEngine::discard() {
    // Outside a pass only this takes effect; inside, the end flag is checked by find and by edit
    // after each key and each handler call.
    pending_.clear();
    if (!passes_.empty()) passes_.back()->end = true;
}

// ---- the field being edited

const FormEngine::Field* FormEngine::editing() const {
    if (passes_.empty()) return nullptr;
    const Pass* p = passes_.back();
    // current is -1 before the first field is chosen and after the pass, so no field is reported
    // then.
    if (p->current < 0 || p->current >= static_cast<int>(p->fields.size())) return nullptr;
    return &p->fields[p->current];
}

std::string FormEngine::editing_name() const {
    const Field* f = editing();
    return f ? cp850_upper(f->target.name) : std::string();
}

std::optional<FieldType> FormEngine::editing_type() const {
    const Field* f = editing();
    if (!f) return std::nullopt;
    return f->tpl.type();
}

std::optional<FieldValue> FormEngine::editing_value() const {
    const Field* f = editing();
    if (!f || !f->target.get) return std::nullopt;
    return f->target.get();
}

bool FormEngine::set_editing_value(const FieldValue& v) {
    const Field* f = editing();
    // The type check keeps a value the template cannot show out of the target.
    if (!f || !f->target.set || type_of(v) != f->tpl.type()) return false;
    f->target.set(v);
    return true;
}

// ---- drawing

void FormEngine::show(const Field& f, std::string_view text, ColourPair pair) {
    con_.write_at(f.row, f.col, text, pair);
}

void FormEngine::show_insert() { con_.write_at(kNoticeRow, kNoticeCol, insert_ ? "Ins" : "   "); }

void FormEngine::show_notice(std::string_view text) {
    if (!notice_)
        notice_ = con_.save_region(kNoticeRow, kNoticeCol, kNoticeRow,
                                   kNoticeCol + static_cast<int>(text.size()) - 1);
    con_.write_at(kNoticeRow, kNoticeCol, text);
}

void FormEngine::clear_notice() {
    if (!notice_) return;
    con_.restore_region(notice_->top, notice_->left, notice_->bottom, notice_->right, *notice_);
    notice_.reset();
}

// ---- the pass

bool FormEngine::read(std::string routine, int line) {
    Pass pass;
    pass.fields = std::move(pending_);
    pending_.clear();
    // The Pass lives on this frame; the Pop guard removes its pointer even when an exception
    // leaves the loop, so passes_ never keeps a dangling entry.
    passes_.push_back(&pass);
    struct Pop {
        std::vector<Pass*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{passes_};

    // Reset for every pass, nested ones included; edit restores the outer value around a handler
    // call.
    updated_ = false;
    show_insert();
    int i = find(pass, -1, +1);
    while (i >= 0 && !pass.end) {
        switch (edit(pass, i, routine, line)) {
            case Exit::Forward: i = find(pass, i, +1); break;
            case Exit::Down: {
                const int n = find(pass, i, +1);
                // On the last field find gives -1 and stay re-enters the same field, so Down or
                // Tab there keeps the cursor in place.
                i = n >= 0 ? n : stay(pass, i);
                break;
            }
            case Exit::Up: {
                const int n = find(pass, i, -1);
                i = n >= 0 ? n : stay(pass, i);
                break;
            }
            case Exit::EndPass:
            // Enter past the last field also reaches -1 through find, ending the loop the same
            // way.
            case Exit::Abort: i = -1; break;
        }
    }
    pass.current = -1;
    clear_notice();
    return updated_;
}

// The next field from `from` in direction dir whose pre-condition lets it be
// entered; -1 when none.
int FormEngine::find(Pass& p, int from, int dir) {
    const int n = static_cast<int>(p.fields.size());
    for (int j = from + dir; j >= 0 && j < n && !p.end; j += dir) {
        // current is set before the pre-condition runs, so the condition sees the candidate as the
        // field being edited.
        p.current = j;
        const Condition& when = p.fields[j].when;
        if (!when || when()) return j;
    }
    return -1;
}

// No field to move to in the direction asked: the cursor stays in field i
// (entered again), or, should it no longer be enterable, goes to the first
// field that is.
int FormEngine::stay(Pass& p, int i) {
    p.current = i;
    const Condition& when = p.fields[i].when;
    if (!when || when()) return i;
    // When field i's pre-condition turned false, the search restarts from the first field; -1 if
    // none is enterable ends the pass.
    return find(p, -1, +1);
}

FormEngine::Exit FormEngine::edit(Pass& p, int index, const std::string& routine, int line) {
    p.current = index;
    Field& f = p.fields[index];
    // Kept for Esc, which restores it, and Ctrl-U, which reloads it.
    const FieldValue entry = f.target.get();
    FieldEditor ed(f.tpl);
    ed.load(f.tpl.text(entry));

    for (;;) {
        if (p.end) {  // a condition or a handler ended the pass
            show(f, f.tpl.text(f.target.get()), ColourPair::Unselected);
            return Exit::Abort;
        }
        show(f, ed.buffer(), ColourPair::Enhanced);
        con_.set_pos(f.row, f.col + ed.pos());
        const int key = con_.read_key();
        // Cleared after every key, so "Invalid date" stays on screen only until the next key.
        clear_notice();
        if (p.end) {
            show(f, f.tpl.text(f.target.get()), ColourPair::Unselected);
            return Exit::Abort;
        }

        if (const HotKeyHandler handler = con_.hot_key(key)) {
            if (ed.changed()) {
                // A buffer that yields no value, such as an impossible date, is not assigned
                // before the handler runs.
                if (auto v = f.tpl.value(ed.buffer(), f.target.get())) {
                    f.target.set(*v);
                    updated_ = true;
                }
            }
            const bool was_updated = updated_;
            handler(routine, line, cp850_upper(f.target.name));
            updated_ = was_updated;
            // Set again so editing() names this field once the handler returns.
            p.current = index;
            if (p.end) {
                show(f, f.tpl.text(f.target.get()), ColourPair::Unselected);
                return Exit::Abort;
            }
            // The buffer is reloaded from the target, showing any value the handler wrote.
            ed.load(f.tpl.text(f.target.get()));
            continue;
        }

        std::optional<Exit> leaving;
        switch (key) {
            case key::kEnter: leaving = Exit::Forward; break;
            case key::kDown:
            case key::kTab: leaving = Exit::Down; break;
            case key::kUp:
            case key::kShiftTab: leaving = Exit::Up; break;
            case key::kPgDn:
            case key::kPgUp:
            case key::kCtrlW: leaving = Exit::EndPass; break;
            case key::kEsc:
                // Without escape allowed, leaving stays empty and the key is ignored.
                if (!escape_) break;
                // The field keeps the value it had when it was entered.
                if (!(f.target.get() == entry)) f.target.set(entry);
                show(f, f.tpl.text(entry), ColourPair::Unselected);
                return Exit::Abort;
            case key::kIns:
                insert_ = !insert_;
                show_insert();
                break;
            case key::kHome: ed.home(); break;
            case key::kEnd: ed.end(); break;
            case key::kLeft: ed.left(); break;
            case key::kRight: ed.right(); break;
            case key::kCtrlLeft: ed.word_left(); break;
            case key::kCtrlRight: ed.word_right(); break;
            case key::kBackspace: ed.backspace(); break;
            case key::kDel: ed.del(); break;
            case key::kCtrlT: ed.delete_word_right(); break;
            case key::kCtrlY: ed.delete_to_end(); break;
            case key::kCtrlU:
                ed.load(f.tpl.text(entry));
                // The buffer counts as changed only when the target differs from the entry value,
                // so leaving then writes the entry value back.
                ed.set_changed(!(f.target.get() == entry));
                break;
            default:
                // Only bytes 1 to 255 are typed; filling the last position leaves forward unless
                // confirmation is on.
                if (key > 0 && key <= 255 && ed.type(static_cast<unsigned char>(key), insert_) == FieldEditor::Typed::Filled &&
                    !confirm_)
                    leaving = Exit::Forward;
                break;
        }
        // A refused leave keeps the loop in this field.
        if (leaving && leave(f, ed)) return *leaving;
    }
}

// Leaves field f: assigns a changed buffer and asks the post-condition. False
// keeps the cursor in the field.
bool FormEngine::leave(Field& f, FieldEditor& ed) {
    if (ed.changed()) {
        const std::optional<FieldValue> v = f.tpl.value(ed.buffer(), f.target.get());
        if (!v) {  // a date that is not a day of the calendar
            show_notice(kInvalidDate);
            ed.rewind();
            return false;
        }
        f.target.set(*v);
        updated_ = true;
    }
    if (f.valid) {
        // Captured so a post-condition that rewrites the target can be told from one that only
        // refuses.
        const FieldValue before = f.target.get();
        if (!f.valid()) {
            // The buffer stays as typed, unless the post-condition rewrote the
            // target (a corrected value is then shown for a second Enter).
            const FieldValue after = f.target.get();
            if (after == before)
                ed.rewind();
            else
                ed.load(f.tpl.text(after));
            return false;
        }
    }
    // The field is redrawn from the target's value through the template, not from the raw buffer.
    show(f, f.tpl.text(f.target.get()), ColourPair::Unselected);
    return true;
}

FormEngine& form() {
    // Built on the first call, on the program's console.
    static FormEngine instance(tlv::console());
    return instance;
}

}  // namespace tlv
