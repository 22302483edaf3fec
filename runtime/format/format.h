// Number, text and date formatting of the xBase runtime (STR, PADL, PADR, ROUND, TRANSFORM, VAL,
// DTOC, CTOD) and the date type. Texts are code page 850 byte strings.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tlv {

// A calendar date held as a Julian day number; 0 is the empty date.
struct Date {
    long jd = 0;
    bool empty() const { return jd == 0; }
    static Date from_ymd(int y, int m, int d);   // empty when the date does not exist
    void ymd(int& y, int& m, int& d) const;      // 0,0,0 for the empty date
    friend bool operator==(Date a, Date b) { return a.jd == b.jd; }
    friend auto operator<=>(Date a, Date b) { return a.jd <=> b.jd; }
};
Date DATE_TODAY();

// Halves away from zero, in the 80-bit extended type with a final relative step of 2^-52, so that
// values stored just below a decimal half still go up: ROUND(2.675, 2) = 2.68, ROUND(-2.5, 0) = -3.
// The result is the double nearest the rounded decimal; a zero result is never a negative zero.
double ROUND(double x, int decimals);
// Amounts and percentages rounded as the program keeps them: 2 and 4 decimals.
inline double r2(double v) { return ROUND(v, 2); }
inline double r4(double v) { return ROUND(v, 4); }
// The sum of elements first..last (1-based) of an array, each rounded to 2 decimals; the sum is
// rounded too. Elements outside the array count as 0.
double sum_r2(const std::vector<double>& a, int first, int last);
// True when the text holds only blanks (or nothing).
inline bool EMPTY(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Fixed-width text: right-justified, "." as decimal point, "-" just before the first digit, no
// grouping. The number's decimal expansion (at most 16 significant digits) is rounded half away
// from zero; a negative value that rounds to zero shows no minus. Text wider than the width (and
// infinities, NaN) gives the width in "*". Width 10 when not given; a width below 1 also means 10.
std::string STR(double v, int width = 10, int decimals = 0);
// Fill characters before (PADL) or after (PADR) the text up to n; a longer text is cut to its
// first n characters by both; n <= 0 gives "".
std::string PADL(const std::string& s, int n, char fill = ' ');
std::string PADR(const std::string& s, int n, char fill = ' ');
// Leading blanks, an optional sign, digits with one decimal point; stops at any other character.
// No digits gives 0. "1,234.50" reads as 1: grouping commas are not read.
double VAL(const std::string& s);

// Numeric pictures made of "9", "#", "," and "."; character pictures "!", "#", "X", "9", "@!".
// Numbers: STR of the picture's width and decimals laid over the picture, one character per
// picture character; "," shows only between digits (a minus before it moves onto its place); on
// overflow every digit and comma place shows "*" and the point stays ("**********.**").
// Texts: "!" upper-cases a-z, the other places copy; the result ends with the picture or the text,
// whichever is shorter; "@!" upper-cases the whole text and keeps its length.
std::string TRANSFORM(double v, const std::string& picture);
std::string TRANSFORM(const std::string& s, const std::string& picture);

// Allocation-light forms for page and export loops: append exactly the text STR / TRANSFORM
// would return to `out` (a reused buffer does not allocate once it has grown).
void STR_APPEND(std::string& out, double v, int width = 10, int decimals = 0);
void TRANSFORM_APPEND(std::string& out, double v, std::string_view picture);

// Default number of decimals for numbers shown without a picture (2 at start). TRANSFORM of a
// number with an empty picture gives STR(v, 10 + 1 + DECIMALS(), DECIMALS()) (width 10 when 0).
void SET_DECIMALS(int decimals);
int DECIMALS();

// Date format state (standing format "dd-mm-yy", century flag, epoch 1930).
void SET_DATE_FORMAT(const std::string& fmt);
const std::string& DATE_FORMAT();
bool CENTURY();
// Puts back the standing format after a temporary one, in the program's two steps: "ddmmyy"
// (century flag off), then "dd-mm-yyyy" when the century flag is on, else "dd-mm-yy".
void RESTORE_STANDING_DATE_FORMAT();
void SET_EPOCH(int year);
int EPOCH();
// "dd", "mm", "yy", "yyyy" (either case) are the fields; other format characters are copied.
// The empty date shows blanks in the digit places ("  -  -  ").
std::string DTOC(Date d);
// Reads the text in the layout of the current format: each field digits, optionally after blanks;
// separator places are not checked; text past the layout must be blank. "yy" is the year of the
// hundred-year window starting at the epoch (29 -> 2029, 30 -> 1930 with epoch 1930).
Date CTOD(const std::string& s);   // empty date when the text is blank or not a valid date

}  // namespace tlv
