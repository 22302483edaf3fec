// The normalised tables of the notes to the annual accounts: six tables ("M1" to "M6"), each two
// DATOS rows of 40 slots (current year, previous year), entered on two-year amount screens whose
// caption lines are the screen-text block under the table's type.
//
// The caption block of a table is read screen after screen: the first screen seeks the block and
// draws its first row at row 5; every further caption row drawn advances one row of the block.
// The rows each screen draws (a contract with the accounts pages, which read the same blocks):
//   M1  MP5      16 (rows 5-20), 15 (6-20), 15 (6-20), 7 (6-12)                         = 53 rows
//   M2  MP6      14 (5-18), 13 (6-18), 13 (6-18), 14 (5-18), 13 (6-18)                  = 67
//   M3  MP7      12 (5-16), 11 (6-16), 11 (6-16), 12 (5-16), 12 (5-16), 12 (5-16)       = 70
//   M4  MP10/11  17 (5-21), 10 (5-14)                                                    = 27
//   M5  MP12/13  10 (5-14), 9 (6-14), 10 (5-14)                                          = 29
//   M6  MP15     row 5, one row not shown, 6 (6-11)                                      = 8
#pragma once
#include <string>
#include <vector>

namespace tlv {

class SlotScreen;

// The screens of one table and their caption rows.
struct NotesScreenText {
    int first_row;   // the row of the first caption row drawn
    int rows;        // caption rows drawn, one per screen row from first_row
    int skipped;     // caption rows passed over after the first one (not drawn)
};
// The caption rows of table `type` ("M1" ... "M6"), screen by screen; empty for another type.
std::vector<NotesScreenText> notes_screen_texts(const std::string& type);
// The rows of the block of a table: every screen's rows and the rows passed over.
int notes_block_rows(const std::string& type);

// Runs the screens of one table of declarant MNUMERO and stores both rows when a screen was
// accepted after editing (also when a later screen was abandoned), resetting MEMORIA only.
// True when stored.
bool F_CUEMEMOR(const std::string& type);
// A table being entered: its two rows (index 0 is slot 1) as loaded and as the accepted screens
// left them, and whether a screen was accepted after editing (the table is then stored).
struct NotesEdit {
    std::vector<double> AMEMO1, AMEMO2;
    bool M_GRABA = false;
};
// One screen (1-based) of a table over the rows being entered. True when accepted, with or without
// changes; false on Esc or discard.
bool F_MEMO1(const std::string& type, int screen, NotesEdit& edit);

// The computations of the tables whose screens store derived slots (the other tables only show
// sums). `array` is 0 for the current year, 1 for the previous year, -1 for both (the first
// display); `slot` is the slot just confirmed (0 at the first display).
// M1, screen 4: slot 35 = slot 36 + slot 37, current year.
void F_MEMO11(SlotScreen& s, int screen, int array, int slot);
// M2, screens 4 and 5 (base b): slot b+24 = b+19 to b+23 when one of those five was confirmed;
// slot b+29 = b+24 to b+28 always.
void F_MEMO12(SlotScreen& s, int screen, int array, int slot);

}  // namespace tlv
