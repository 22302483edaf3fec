// The editing pass, driven by keys pushed into the keyboard buffer of an
// in-memory console. When the keys run out while the pass still waits for
// one, the fixture notes it, keeps a copy of the screen and ends the pass:
// "exhausted" therefore means "the pass did not end by itself".
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/form/form.h"

namespace tlv {
namespace {

constexpr int kSnap = 300;   // a key code bound to test hot keys
constexpr int kEndKey = 301;
constexpr int kExhausted = 31;  // returned when the keys run out; no field takes it

const std::map<std::string, int>& key_names() {
    static const std::map<std::string, int> names = {
        {"Enter", key::kEnter},     {"Esc", key::kEsc},         {"PgDn", key::kPgDn},
        {"PgUp", key::kPgUp},       {"Up", key::kUp},           {"Down", key::kDown},
        {"Left", key::kLeft},       {"Right", key::kRight},     {"Home", key::kHome},
        {"End", key::kEnd},         {"Ins", key::kIns},         {"Del", key::kDel},
        {"Tab", key::kTab},         {"BS", key::kBackspace},    {"Shift-Tab", key::kShiftTab},
        {"Ctrl-Left", key::kCtrlLeft}, {"Ctrl-Right", key::kCtrlRight}, {"Ctrl-T", key::kCtrlT},
        {"Ctrl-Y", key::kCtrlY},    {"Ctrl-U", key::kCtrlU},    {"Ctrl-W", key::kCtrlW},
        {"Snap", kSnap},            {"End!", kEndKey},
    };
    return names;
}

class FormPass : public ::testing::Test {
protected:
    FormPass() {
        auto backend = std::make_unique<MemoryBackend>();
        backend->set_exhausted_handler([this] {
            exhausted = true;
            at_exhaustion = con.screen();
            form.discard();
            return kExhausted;
        });
        con.set_backend(std::move(backend));
        con.set_colour("N/W,GR+/B+,,,W/B");
    }

    // Pushes keys: plain characters as they are, {Name} for the keys above.
    void keys(std::string_view script) {
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] == '{') {
                const size_t close = script.find('}', i);
                const std::string name(script.substr(i + 1, close - i - 1));
                ASSERT_TRUE(key_names().count(name)) << name;
                con.push_key(key_names().at(name));
                i = close;
            } else {
                con.push_key(static_cast<unsigned char>(script[i]));
            }
        }
    }

    // Starts every case of a table afresh.
    void reset() {
        con.reset();
        con.set_colour("N/W,GR+/B+,,,W/B");
        form.discard();
        form.set_insert(false);
        exhausted = false;
    }

    unsigned char attr(ColourPair p) const { return con.colours()[p]; }
    std::string text(const Screen& s, int row, int col, int n) const { return s.text_at(row, col, n); }

    Console con;
    FormEngine form{con};
    bool exhausted = false;
    Screen at_exhaustion;
};

// ---- declaring

TEST_F(FormPass, DeclaringShowsTheFieldAtTheCursorInTheUnselectedColour) {
    std::string name = "ab";
    double amount = 1234.5;
    con.set_pos(3, 7);
    form.declare(bind_var("MNOMBRE", name), "!!!!");
    form.declare_at(4, 10, bind_var("MIMPORTE", amount), "99,999,999.99");
    EXPECT_EQ(form.pending(), 2u);
    EXPECT_EQ(text(con.screen(), 3, 7, 4), "AB  ");
    EXPECT_EQ(text(con.screen(), 4, 10, 13), "     1,234.50");
    for (int c = 7; c < 11; ++c) EXPECT_EQ(con.screen().at(3, c).attr, attr(ColourPair::Unselected));
    EXPECT_EQ(con.screen().at(4, 22).attr, attr(ColourPair::Unselected));

    // Discarding outside a pass drops the fields and leaves them on screen.
    form.discard();
    EXPECT_EQ(form.pending(), 0u);
    EXPECT_FALSE(form.read());
    EXPECT_FALSE(exhausted);  // nothing to edit: no key was awaited
    EXPECT_EQ(text(con.screen(), 3, 7, 4), "AB  ");
}

TEST_F(FormPass, TheFieldBeingEditedIsEnhancedTheOthersUnselected) {
    std::string a = "aa", b = "bb";
    Screen during;
    con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) { during = con.screen(); });
    form.declare_at(5, 0, bind_var("A", a));
    form.declare_at(6, 0, bind_var("B", b));
    keys("{Enter}{Snap}{Enter}");
    form.read();
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(during.at(5, 0).attr, attr(ColourPair::Unselected));
    EXPECT_EQ(during.at(6, 0).attr, attr(ColourPair::Enhanced));
    EXPECT_EQ(during.row(), 6);  // the cursor in the active field
    EXPECT_EQ(con.screen().at(6, 1).attr, attr(ColourPair::Unselected));
    EXPECT_EQ(form.pending(), 0u);
    EXPECT_EQ(form.editing_name(), "");
}

// ---- numeric editing

TEST_F(FormPass, NumericEditing) {
    struct Case {
        const char* picture;
        double initial;
        const char* keys;
        double value;
        const char* shown;  // after leaving, in the unselected colour
        size_t left_over;   // keys still in the buffer
    };
    const Case cases[] = {
        {"99,999,999.99", 0, "1234,5{Enter}", 1234.5, "     1,234.50", 0},
        {"99,999,999.99", 0, "1234.5{Enter}", 1234.5, "     1,234.50", 0},
        {"99,999,999.99", 777, "-1234.5{Enter}", -1234.5, "    -1,234.50", 0},
        {"99,999,999.99", 777, "12345678.9{Enter}", 12345678.9, "12,345,678.90", 0},
        {"999.99", 12.34, "5{Enter}", 5, "  5.00", 0},               // the first key clears
        {"999.99", 12.34, "{Right}{Right}9{Enter}", 19.34, " 19.34", 0},  // not on the first place
        {"999.99", 12.34, ".5{Enter}", 0.5, "  0.50", 0},
        {"999.99", 0, "12.345", 12.34, " 12.34", 1},                  // the last place filled leaves
        {"999.99", 0, "-5{Enter}", -5, " -5.00", 0},
        {"999.99", 12.34, "7{Ctrl-U}{Enter}", 12.34, " 12.34", 0},
        {"9,999", 0, "1234", 1234, "1,234", 0},                       // the "," is skipped
        {"9,999", 0, "12{Enter}", 12, "   12", 0},
        {"9,999", 5, "{Enter}", 5, "    5", 0},
        {"999", 0, "-1{Enter}", -1, " -1", 0},
        {"999", 0, "1x2{Enter}", 12, " 12", 0},                      // a letter is ignored
        {"999", 123, "{End}{BS}{Enter}", 13, " 13", 0},
        {"999", 123, "{Del}{Enter}", 23, " 23", 0},
        {"999", 123, "{Ctrl-Y}{Enter}", 0, "  0", 0},
        {"999", 123, "{Ins}9{Enter}", 9, "  9", 0},                   // the first key clears in insert mode too
        {"999", 123, "{Right}{Ins}9{Enter}", 192, "192", 0},          // insert shifts the digits right
    };
    for (const Case& c : cases) {
        reset();
        double v = c.initial;
        form.declare_at(2, 5, bind_var("MVALOR", v), c.picture);
        keys(c.keys);
        form.read();
        const std::string label = std::string(c.picture) + " " + c.keys;
        EXPECT_FALSE(exhausted) << label;
        EXPECT_EQ(v, c.value) << label;
        EXPECT_EQ(text(con.screen(), 2, 5, static_cast<int>(std::string(c.shown).size())), c.shown) << label;
        EXPECT_EQ(con.screen().at(2, 5).attr, attr(ColourPair::Unselected)) << label;
        EXPECT_EQ(con.keyboard().pending_count(), c.left_over) << label;
    }
}

// ---- character pictures

TEST_F(FormPass, CharacterEditing) {
    struct Case {
        const char* picture;
        const char* initial;
        const char* keys;
        const char* value;
    };
    const Case cases[] = {
        {"!!!", "   ", "abc", "ABC"},                         // filling leaves
        {"!!!", "   ", "\xA4" "b{Enter}", "\xA5" "B "},        // n-tilde gets its capital
        {"@!", "    ", "\x87\xA0\xE1" "1{Enter}", "\x80\xB5\xE1" "1"},  // c-cedilla, a-acute; sharp s kept
        {"@!", "     ", "hola{Enter}", "HOLA "},              // the variable's length
        {"XXXXX", "     ", "aB1{Enter}", "aB1  "},
        {"999", "   ", "1a2b3", "123"},
        {"!!!", "abcdefgh", "xyz", "XYZdefgh"},               // the rest of the variable is kept
        {"", "abcde", "xy{Enter}", "xycde"},                  // overwrite
        {"", "abcde", "{Ins}xy{Enter}", "xyabc"},             // insert
        {"", "ab   ", "{End}z{Enter}", "abz  "},
        {"", "ab cd", "{Ctrl-Right}X{Enter}", "ab Xd"},
        {"", "ab cd", "{End}{Ctrl-Left}{Ctrl-Left}X{Enter}", "Xb cd"},
        {"", "ab cd", "{Ctrl-T}{Enter}", "cd   "},
        {"", "abcde", "{Right}{Right}{Ctrl-Y}{Enter}", "ab   "},
        {"", "abcde", "{Right}{BS}{Enter}", "bcde "},
        {"", "abcde", "{Right}{Del}{Enter}", "acde "},
        {"", "abcde", "{End}{Left}{Home}x{Enter}", "xbcde"},
        {"", "abcde", "xy{Ctrl-U}{Enter}", "abcde"},
        {"", "abcde", "{Right}{Right}{Right}{Right}{Right}{Right}q", "abcdq"},  // Right stops at the end
    };
    for (const Case& c : cases) {
        reset();
        std::string v = c.initial;
        form.declare_at(1, 0, bind_var("MTEXTO", v), c.picture);
        keys(c.keys);
        form.read();
        const std::string label = std::string("\"") + c.picture + "\" " + c.initial + " " + c.keys;
        EXPECT_FALSE(exhausted) << label;
        EXPECT_EQ(v, c.value) << label;
    }
}

// A one-character "#" answer whose post-condition accepts "1", "2", "3", "-".
TEST_F(FormPass, HashAnswerIsTakenOnOneKeyOrRefused) {
    struct Case {
        const char* keys;
        const char* value;
        int checks;       // post-condition calls
        bool exhausted;   // still in the field when the keys ran out
    };
    const Case cases[] = {
        {"2", "2", 1, false},
        {"5", "5", 1, true},    // refused: the cursor stays, "5" shown in the field
        {"52", "2", 2, false},  // ... until overwritten
        {"a", " ", 0, true},    // not accepted by "#": ignored
    };
    for (const Case& c : cases) {
        reset();
        std::string op = " ";
        int checks = 0;
        form.declare_at(23, 18, bind_var("MOPCION", op), "#", [&] {
            ++checks;
            return op.find_first_of("123-") == 0;
        });
        keys(c.keys);
        form.read();
        EXPECT_EQ(op, c.value) << c.keys;
        EXPECT_EQ(checks, c.checks) << c.keys;
        EXPECT_EQ(exhausted, c.exhausted) << c.keys;
        if (c.exhausted) {
            EXPECT_EQ(at_exhaustion.at(23, 18).ch, static_cast<unsigned char>(c.value[0])) << c.keys;
            EXPECT_EQ(at_exhaustion.at(23, 18).attr, attr(ColourPair::Enhanced)) << c.keys;
            EXPECT_EQ(at_exhaustion.col(), 18) << c.keys;
        } else {
            EXPECT_EQ(con.last_key(), '2');
        }
    }
}

// The declarant number prompt: "999", accepted between 1 and 998; the hot keys
// "+", "-", "." end it with 999, -1 and 0 through a handler.
TEST_F(FormPass, NumberPromptEndedByHotKeys) {
    struct Case {
        const char* keys;
        double value;
        bool exhausted;
        bool updated;
        int last_key;
    };
    const Case cases[] = {
        {"0{Enter}", 0, true, true, kExhausted},
        {"{Enter}", 0, true, false, kExhausted},
        {"5{Enter}", 5, false, true, key::kEnter},
        {"+", 999, false, false, '+'},       // a value written by the handler alone
        {"-", -1, false, false, '-'},
        {".", 0, false, false, '.'},
        {"12+", 999, false, true, '+'},      // the typed 12 was assigned first
        {"0{Enter}-", -1, false, true, '-'},
        {"0{Enter}.", 0, false, true, '.'},
    };
    for (const Case& c : cases) {
        reset();
        double number = 0;
        int checks_after_hot_key = 0;
        bool hot = false;
        std::vector<std::string> names;
        for (const auto& [k, v] : std::map<int, double>{{'+', 999}, {'-', -1}, {'.', 0}}) {
            const double value = v;
            con.set_hot_key(k, [&, value](const std::string&, int, const std::string& var) {
                names.push_back(var);
                hot = true;
                if (form.editing_type() == FieldType::Numeric) form.set_editing_value(value);
                form.discard();
            });
        }
        form.declare_at(10, 40, bind_var("MNUMERO", number), "999", [&] {
            if (hot) ++checks_after_hot_key;
            return number >= 1 && number <= 998;
        });
        keys(c.keys);
        const bool updated = form.read();
        EXPECT_EQ(number, c.value) << c.keys;
        EXPECT_EQ(exhausted, c.exhausted) << c.keys;
        EXPECT_EQ(updated, c.updated) << c.keys;
        EXPECT_EQ(form.updated(), c.updated) << c.keys;
        EXPECT_EQ(con.last_key(), c.last_key) << c.keys;
        EXPECT_EQ(checks_after_hot_key, 0) << c.keys;  // no post-condition after the handler
        for (const std::string& n : names) EXPECT_EQ(n, "MNUMERO");
        EXPECT_EQ(text(con.screen(), 10, 40, 3), TRANSFORM(c.value, "999")) << c.keys;
    }
}

TEST_F(FormPass, ConfirmationKeepsAFilledFieldOpenUntilEnter) {
    struct Case {
        const char* picture;
        const char* keys;
        bool exhausted;
        const char* shown;
    };
    const Case cases[] = {
        {"#", "2", true, "2"},
        {"#", "2{Enter}", false, "2"},
        {"9,999", "1234", true, "1,234"},
        {"9,999", "12345{Enter}", false, "1,235"},  // the cursor stays on the last place
    };
    for (const Case& c : cases) {
        reset();
        form.set_confirm(true);
        std::string op = " ";
        double n = 0;
        if (std::string(c.picture) == "#")
            form.declare_at(0, 0, bind_var("MOPCION", op), c.picture);
        else
            form.declare_at(0, 0, bind_var("MNUM", n), c.picture);
        keys(c.keys);
        form.read();
        const std::string label = std::string(c.picture) + " " + c.keys;
        EXPECT_EQ(exhausted, c.exhausted) << label;
        const Screen& s = c.exhausted ? at_exhaustion : con.screen();
        EXPECT_EQ(text(s, 0, 0, static_cast<int>(std::string(c.shown).size())), c.shown) << label;
    }
}

// ---- moving between fields and ending the pass

// Ten amount fields; the key ends the pass on the third after checking only
// the third's post-condition.
TEST_F(FormPass, PageKeysEndThePassCheckingOnlyTheCurrentField) {
    for (const char* end_key : {"{PgDn}", "{PgUp}", "{Ctrl-W}"}) {
        reset();
        double v[10] = {};
        int checks[10] = {};
        for (int i = 0; i < 10; ++i)
            form.declare_at(5 + i, 20, bind_var(element_name("A_ACTI1", i + 1), v[i]), "99999,999.99", [&checks, i] {
                ++checks[i];
                return true;
            });
        keys(std::string("{Enter}{Enter}7") + end_key);
        EXPECT_TRUE(form.read());
        EXPECT_FALSE(exhausted);
        EXPECT_EQ(v[2], 7);
        const int expected[10] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(checks[i], expected[i]) << end_key << " field " << i;
        EXPECT_EQ(con.last_key(), key_names().at(std::string(end_key).substr(1, std::string(end_key).size() - 2)));
    }

    // A third field that refuses keeps the cursor: the pass does not end.
    reset();
    double a = 0, b = 0, c = 0;
    form.declare_at(5, 0, bind_var("A", a));
    form.declare_at(6, 0, bind_var("B", b));
    form.declare_at(7, 0, bind_var("C", c), "999", [&] { return c > 0; });
    keys("{Enter}{Enter}{PgDn}");
    form.read();
    EXPECT_TRUE(exhausted);
}

TEST_F(FormPass, EscEndsThePassKeepingTheFieldsAlreadyLeft) {
    std::string a, b, c;
    auto declare = [&](bool refuse_b) {
        reset();
        a = "a1", b = "b1", c = "c1";
        form.declare_at(5, 0, bind_var("A", a));
        form.declare_at(6, 0, bind_var("B", b), "", [&, refuse_b] { return !refuse_b; });
        form.declare_at(7, 0, bind_var("C", c));
    };

    form.set_escape(true);
    declare(false);
    keys("x{Enter}y{Esc}");
    EXPECT_TRUE(form.read());
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(a, "x1");
    EXPECT_EQ(b, "b1");
    EXPECT_EQ(c, "c1");
    EXPECT_EQ(con.last_key(), key::kEsc);
    EXPECT_EQ(text(con.screen(), 6, 0, 2), "b1");

    // A value typed into the current field and refused by its post-condition
    // (so already written to the target) is put back as well.
    declare(true);
    keys("{Enter}y{Enter}{Esc}");
    form.read();
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(b, "b1");

    // Escape not allowed: Esc is ignored.
    form.set_escape(false);
    declare(false);
    keys("{Enter}y{Esc}{Enter}");
    form.read();
    EXPECT_TRUE(exhausted);
    EXPECT_EQ(b, "y1");
}

// Records which field each hot-key press found being edited.
class FormNavigation : public FormPass {
protected:
    FormNavigation() {
        con.set_hot_key(kSnap, [this](const std::string&, int, const std::string& var) { visited.push_back(var); });
    }
    std::vector<std::string> visited;
};

TEST_F(FormNavigation, MovesBetweenFieldsAndStaysAtTheEnds) {
    struct Case {
        const char* keys;
        std::vector<std::string> visited;
        bool exhausted;
    };
    const Case cases[] = {
        {"{Snap}{Enter}{Snap}{Down}{Snap}{Tab}{Snap}", {"A", "B", "C", "C"}, true},
        {"{Down}{Down}{Down}{Down}{Snap}", {"C"}, true},           // Down on the last stays
        {"{Up}{Snap}{Shift-Tab}{Snap}", {"A", "A"}, true},          // Up on the first stays
        {"{Enter}{Enter}{Up}{Snap}{Shift-Tab}{Snap}", {"B", "A"}, true},
        {"{Enter}{Enter}{Enter}", {}, false},                       // Enter past the last ends
        {"{Enter}{Enter}z", {}, false},                             // so does filling the last
    };
    for (const Case& c : cases) {
        reset();
        con.set_hot_key(kSnap, [this](const std::string&, int, const std::string& var) { visited.push_back(var); });
        visited.clear();
        std::string a = "a", b = "b", z = "c";
        form.declare_at(5, 0, bind_var("a", a));
        form.declare_at(6, 0, bind_var("b", b));
        form.declare_at(7, 0, bind_var("c", z));
        keys(c.keys);
        form.read();
        EXPECT_EQ(visited, c.visited) << c.keys;
        EXPECT_EQ(exhausted, c.exhausted) << c.keys;
        if (!c.exhausted) {
            EXPECT_EQ(con.last_key(), std::string(c.keys).back() == 'z' ? 'z' : key::kEnter);
        }
    }
}

// A field whose pre-condition is false is never entered, from above or below.
TEST_F(FormNavigation, FalsePreConditionSkipsInTheDirectionOfTravel) {
    struct Case {
        bool when[3];
        const char* keys;
        std::vector<std::string> visited;
        bool exhausted;
    };
    const Case cases[] = {
        {{true, false, true}, "{Snap}{Enter}{Snap}{Up}{Snap}{Down}{Snap}{Tab}{Snap}", {"A", "C", "A", "C", "C"}, true},
        {{true, false, true}, "{Enter}{Shift-Tab}{Snap}", {"A"}, true},
        {{false, true, true}, "{Snap}{Up}{Snap}", {"B", "B"}, true},  // the start skips forward
        {{true, true, false}, "{Enter}{Snap}{Down}{Snap}", {"B", "B"}, true},
        {{true, true, false}, "{Enter}{Enter}", {}, false},           // nothing enterable after: the end
        {{false, false, false}, "", {}, false},                        // nothing to enter at all
    };
    for (const Case& c : cases) {
        reset();
        con.set_hot_key(kSnap, [this](const std::string&, int, const std::string& var) { visited.push_back(var); });
        visited.clear();
        std::string v[3] = {"a", "b", "c"};
        const char* names[3] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            const bool w = c.when[i];
            form.declare_at(5 + i, 0, bind_var(names[i], v[i]), "", {}, [w] { return w; });
        }
        keys(c.keys);
        form.read();
        EXPECT_EQ(visited, c.visited) << c.keys;
        EXPECT_EQ(exhausted, c.exhausted) << c.keys;
    }
}

// ---- hot keys

TEST_F(FormPass, HotKeyHandlerSeesTheAssignedValueAndMayReplaceIt) {
    std::string v = "   ";
    int checks = 0;
    std::string seen_proc, seen_var;
    int seen_line = 0;
    FieldValue seen_value;
    bool seen_updated = false;
    con.set_hot_key(kSnap, [&](const std::string& proc, int line, const std::string& var) {
        seen_proc = proc;
        seen_line = line;
        seen_var = var;
        seen_value = *form.editing_value();
        seen_updated = form.updated();
        EXPECT_FALSE(form.set_editing_value(1.0));  // not the field's type
        EXPECT_TRUE(form.set_editing_value(std::string("ZZZ")));
    });
    Screen after_handler;
    con.set_hot_key(kEndKey, [&](const std::string&, int, const std::string&) { after_handler = con.screen(); });
    form.declare_at(3, 3, bind_var("aregim[1]", v), "!!!", [&] {
        ++checks;
        return true;
    });
    keys("ab{Snap}{End!}{Enter}");
    EXPECT_TRUE(form.read("ENTRAPER", 42));
    EXPECT_EQ(seen_proc, "ENTRAPER");
    EXPECT_EQ(seen_line, 42);
    EXPECT_EQ(seen_var, "AREGIM[1]");
    EXPECT_EQ(seen_value, FieldValue{std::string("AB ")});
    EXPECT_TRUE(seen_updated);
    EXPECT_EQ(text(after_handler, 3, 3, 3), "ZZZ");  // shown again from the target
    EXPECT_EQ(after_handler.at(3, 3).attr, attr(ColourPair::Enhanced));
    EXPECT_EQ(v, "ZZZ");
    EXPECT_EQ(checks, 1);
}

TEST_F(FormPass, UpdatedCountsOnlyTypedChanges) {
    struct Case {
        const char* keys;
        bool updated;
    };
    const Case cases[] = {
        {"{Enter}{Enter}", false},
        {"{Right}{Left}{Enter}{Enter}", false},
        {"x{Enter}{Enter}", true},
        {"{Enter}x{Enter}", true},
        {"{Snap}{Enter}{Enter}", false},   // only the handler wrote a value
        {"x{Snap}{Enter}{Enter}", true},
        {"{Enter}x{Ctrl-U}{Enter}", false},
    };
    for (const Case& c : cases) {
        reset();
        std::string a = "aa", b = "bb";
        con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) {
            form.set_editing_value(std::string("HH"));
        });
        form.declare_at(5, 0, bind_var("A", a));
        form.declare_at(6, 0, bind_var("B", b));
        keys(c.keys);
        EXPECT_EQ(form.read(), c.updated) << c.keys;
        EXPECT_EQ(form.updated(), c.updated) << c.keys;
        EXPECT_FALSE(exhausted) << c.keys;
    }
}

TEST_F(FormPass, HandlerEndingThePassSkipsThePostConditionAndTheRest) {
    std::string a = "a ", b = "b";
    int checks = 0;
    bool b_entered = false;
    con.set_hot_key(kEndKey, [&](const std::string&, int, const std::string&) { form.discard(); });
    form.declare_at(5, 0, bind_var("A", a), "!!", [&] {
        ++checks;
        return false;
    });
    form.declare_at(6, 0, bind_var("B", b), "", {}, [&] { return b_entered = true; });
    keys("q{Enter}r{End!}");
    EXPECT_TRUE(form.read());
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(a, "R ");     // the typed value was assigned before the handler
    EXPECT_EQ(checks, 1);   // only for the Enter
    EXPECT_FALSE(b_entered);
    EXPECT_EQ(con.last_key(), kEndKey);
    EXPECT_EQ(con.screen().at(5, 0).attr, attr(ColourPair::Unselected));
    EXPECT_EQ(form.editing_name(), "");
}

// A handler that queues Enter makes the field be left as with Enter.
TEST_F(FormPass, HandlerCanPushKeys) {
    std::string a = "a", b = "b";
    int checks = 0;
    con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) { con.push_key(key::kEnter); });
    form.declare_at(5, 0, bind_var("A", a), "", [&] {
        ++checks;
        return true;
    });
    form.declare_at(6, 0, bind_var("B", b));
    keys("{Snap}{Snap}");
    form.read();
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(con.last_key(), key::kEnter);
}

// A handler running a pass of its own, as the calculator does: inside, the
// field being edited is the inner one; afterwards the outer one again, and
// the result written into it does not make the outer pass updated.
TEST_F(FormPass, NestedPassInsideAHandler) {
    double amount = 100;
    std::string inner_name, outer_name_after;
    double operand = 0;
    con.set_hot_key('+', [&](const std::string&, int, const std::string& var) {
        con.release_hot_key('+');
        operand = std::get<double>(*form.editing_value());
        const SavedRegion under = con.save_region(17, 2, 17, 15);
        form.declare_at(17, 2, bind_var("MOPERANDO", operand), "999,999,999.99");
        con.set_hot_key('*', [&](const std::string&, int, const std::string& inner) {
            inner_name = inner;
            form.discard();
        });
        form.read();
        con.release_hot_key('*');
        con.restore_region(17, 2, 17, 15, under);
        outer_name_after = form.editing_name();
        form.set_editing_value(std::get<double>(*form.editing_value()) + operand);
    });
    form.declare_at(10, 30, bind_var("a_acti1[3]", amount), "99999,999.99");
    keys("+50*{Enter}");
    EXPECT_FALSE(form.read());
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(inner_name, "MOPERANDO");
    EXPECT_EQ(outer_name_after, "A_ACTI1[3]");
    EXPECT_EQ(amount, 150);
    EXPECT_EQ(text(con.screen(), 10, 30, 12), "      150.00");
}

// A post-condition that rewrites its field and refuses (the tax number check
// does) shows the corrected value; a second Enter accepts it.
TEST_F(FormPass, PostConditionMayCorrectTheField) {
    std::string nif = "    ";
    int checks = 0;
    form.declare_at(8, 8, bind_var("MNIF", nif), "", [&] {
        ++checks;
        if (nif == "23T ") return true;
        nif = "23T ";
        return false;
    });
    keys("23A{Enter}{Enter}");
    form.read();
    EXPECT_FALSE(exhausted);
    EXPECT_EQ(nif, "23T ");
    EXPECT_EQ(checks, 2);
}

TEST_F(FormPass, NoFieldBeingEditedOutsideAPass) {
    EXPECT_EQ(form.editing_name(), "");
    EXPECT_FALSE(form.editing_value());
    EXPECT_FALSE(form.editing_type());
    EXPECT_FALSE(form.set_editing_value(std::string("x")));
}

// ---- dates

TEST_F(FormPass, DateEntry) {
    struct Case {
        Date initial;
        const char* keys;
        Date value;
        bool refused;   // ended with the keys running out, "Invalid date" shown
    };
    const Date feb28 = Date::from_ymd(2019, 2, 28);
    const Case cases[] = {
        {Date{}, "311219", Date::from_ymd(2019, 12, 31), false},
        {Date{}, "010130{Enter}", Date::from_ymd(1930, 1, 1), false},
        {Date{}, "310219", Date{}, true},
        {feb28, "290219", feb28, true},        // 2019 is not a leap year
        {Date{}, "3112{Enter}", Date{}, true},  // the year left blank
        {feb28, "{Ctrl-Y}{Enter}", Date{}, false},  // blank: the empty date, accepted
        {Date{}, "310219280219", feb28, false},     // refused, then typed again
    };
    for (const Case& c : cases) {
        reset();
        Date d = c.initial;
        con.write_at(0, 60, "ABCDEFGHIJKLMNOPQRST");
        form.declare_at(12, 30, bind_var("MFECHA", d));
        keys(c.keys);
        form.read();
        EXPECT_EQ(d, c.value) << c.keys;
        EXPECT_EQ(exhausted, c.refused) << c.keys;
        if (c.refused) {
            EXPECT_EQ(text(at_exhaustion, 0, 60, 13), "Invalid dateM") << c.keys;
        }
        EXPECT_EQ(text(con.screen(), 0, 60, 13), "   DEFGHIJKLM") << c.keys;
    }

    // The notice goes at the next key, while the pass goes on.
    reset();
    Date d;
    std::string row0;
    con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) { row0 = con.screen().text_at(0, 60, 13); });
    con.write_at(0, 60, "ABCDEFGHIJKLMNOPQRST");
    form.declare_at(12, 30, bind_var("MFECHA", d));
    keys("310219{Snap}");
    form.read();
    EXPECT_EQ(row0, "   DEFGHIJKLM");
}

// ---- insert mode

TEST_F(FormPass, InsertIndicatorDuringThePass) {
    std::vector<std::string> shown;
    con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) { shown.push_back(con.screen().text_at(0, 60, 3)); });
    std::string v = "abc ";
    con.write_at(0, 60, "xyz");
    form.declare_at(5, 5, bind_var("V", v));
    keys("{Snap}{Ins}{Snap}{Ins}{Snap}{Ins}q{Ins}r{Enter}");
    form.read();
    EXPECT_EQ(shown, (std::vector<std::string>{"   ", "Ins", "   "}));
    EXPECT_EQ(v, "qrbc");   // "q" inserted, "r" overwrote
    EXPECT_FALSE(form.insert());

    // The mode belongs to the program, not to the pass.
    reset();
    form.declare_at(5, 5, bind_var("V", v));
    keys("{Ins}{Enter}");
    form.read();
    EXPECT_TRUE(form.insert());
    form.declare_at(5, 5, bind_var("V", v));
    keys("{Snap}{Enter}");
    shown.clear();
    con.set_hot_key(kSnap, [&](const std::string&, int, const std::string&) { shown.push_back(con.screen().text_at(0, 60, 3)); });
    form.read();
    EXPECT_EQ(shown, (std::vector<std::string>{"Ins"}));
}

}  // namespace
}  // namespace tlv
