// Number, text and date formatting of the xBase runtime (STR, PADL, PADR, ROUND, TRANSFORM, VAL,
// DTOC, CTOD) and the date type. Texts are code page 850 byte strings.
#pragma once
#include <string>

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

double ROUND(double x, int decimals);
std::string STR(double v, int width = 10, int decimals = 0);
std::string PADL(const std::string& s, int n, char fill = ' ');
std::string PADR(const std::string& s, int n, char fill = ' ');
double VAL(const std::string& s);

// Numeric pictures made of "9", "#", "," and "."; character pictures "!", "#", "X", "9", "@!".
std::string TRANSFORM(double v, const std::string& picture);
std::string TRANSFORM(const std::string& s, const std::string& picture);

// Date format state (standing format "dd-mm-yy", century flag, epoch 1930).
void SET_DATE_FORMAT(const std::string& fmt);
const std::string& DATE_FORMAT();
bool CENTURY();
void SET_EPOCH(int year);
std::string DTOC(Date d);
Date CTOD(const std::string& s);   // empty date when the text is blank or not a valid date

}  // namespace tlv
