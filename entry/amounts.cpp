#include "entry/amounts.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs.h"
#include "app/tables.h"
#include "model/layouts.h"
#include "runtime/console/console.h"
#include "runtime/form/form.h"
#include "runtime/format/format.h"

namespace tlv {

double sum_r2(const std::vector<double>& a, int first, int last) {
    double s = 0;
    for (int i = first; i <= last; ++i)
        if (i >= 1 && i <= static_cast<int>(a.size())) s += r2(a[i - 1]);
    return r2(s);
}

std::string amount_text(double v, const char* picture) {
    std::string t = TRANSFORM(v, picture);
    if (t.find('*') != std::string::npos && std::strcmp(picture, kAmountPicture) == 0) t = TRANSFORM(v, "999999,999.99");
    return t;
}

void show_title_colour(int row, int col, const std::string& text) {
    colour_frame();
    console().write_at(row, col, text);
    colour_normal();
}

AmountRow entered(int row, int element, int group) {
    AmountRow r;
    r.kind = AmountRow::Entered;
    r.row = row;
    r.first = r.last = element;
    r.group = group;
    return r;
}

AmountRow computed(int row, int first, int last, const char* picture, int col_shift) {
    AmountRow r;
    r.kind = AmountRow::Computed;
    r.row = row;
    r.first = first;
    r.last = last;
    r.picture = picture;
    r.col_shift = col_shift;
    return r;
}

AmountRow in_year(AmountRow r, int year) {
    r.years = year;
    return r;
}

namespace {
bool has_year(const AmountRow& r, int year) { return (r.years & year) != 0; }
}  // namespace

TwoYearScreen::TwoYearScreen(std::vector<AmountRow> rows, const std::vector<double>& year1,
                             const std::vector<double>& year2, Extra extra)
    : rows_(std::move(rows)), extra_(std::move(extra)) {
    prov[0] = year1;
    prov[1] = year2;
    size_t need = 0;
    for (const auto& r : rows_) need = std::max(need, static_cast<size_t>(std::max(r.last, 0)));
    for (auto& p : prov)
        if (p.size() < need) p.resize(need, 0.0);
}

int TwoYearScreen::editing_element() {
    const std::string name = form().editing_name();
    size_t open = name.find('['), close = name.find(']');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return 0;
    return static_cast<int>(VAL(name.substr(open + 1, close - open - 1)));
}

void TwoYearScreen::show(int year, const AmountRow& r) {
    const double v = sum_r2(prov[year - 1], r.first, r.last);
    console().write_at(r.row, kColumns[year - 1] + r.col_shift, amount_text(v, r.picture));
}

bool TwoYearScreen::redraw(int year) {
    const int element = editing_element();
    colour_frame();
    for (const auto& r : rows_)
        if (r.kind == AmountRow::Computed && has_year(r, year) &&
            (element == 0 || (element >= r.first && element <= r.last)))
            show(year, r);
    if (extra_) extra_(year, element, prov[year - 1]);
    colour_normal();
    return true;
}

void TwoYearScreen::redraw_all() {
    redraw(1);
    redraw(2);
}

Review TwoYearScreen::review(ReviewOptions options) {
    std::vector<int> numbers;
    for (const auto& r : rows_)
        if (r.kind == AmountRow::Entered && std::find(numbers.begin(), numbers.end(), r.group) == numbers.end())
            numbers.push_back(r.group);
    std::sort(numbers.begin(), numbers.end());
    std::vector<FieldGroup> groups;
    for (int g : numbers) {
        groups.push_back([this, g] {
            FormEngine& f = form();
            for (const auto& r : rows_) {
                if (r.kind != AmountRow::Entered || r.group != g) continue;
                for (int year = 1; year <= 2; ++year) {
                    if (!has_year(r, year)) continue;
                    const std::string name = element_name(year == 1 ? "A_PROV1" : "A_PROV2", r.first);
                    f.declare_at(r.row, kColumns[year - 1], bind_var(name, prov[year - 1][r.first - 1]), r.picture,
                                 [this, year] { return redraw(year); });
                }
            }
        });
    }
    return REVIEW_CYCLE(groups, options);
}

}  // namespace tlv
