// Building the device pages of the views: one caption line after another, with the figures placed
// on them, in blocks that are shown or passed over, and the screenful pauses. The figures are taken
// when the page is built (just before it is shown).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "pages/page.h"

namespace tlv::pagelines {

using pages::Field;
using pages::amount_at;
using pages::text_at;
using pages::total_at;

class Builder {
public:
    // One caption line with its figures; captions passed over before it (skip) are consumed with it.
    Builder& line(std::vector<Field> fields = {}) {
        pages::Line l;
        l.fields = std::move(fields);
        l.labels = 1 + pending_;
        pending_ = 0;
        block().lines.push_back(std::move(l));
        return *this;
    }
    // A line that takes no caption (on the screen its row starts blank).
    Builder& bare(std::vector<Field> fields = {}) {
        pages::Line l;
        l.fields = std::move(fields);
        l.labels = 0;
        block().lines.push_back(std::move(l));
        return *this;
    }
    // n caption lines without figures.
    Builder& captions(int n) {
        for (int i = 0; i < n; ++i) line();
        return *this;
    }
    // n captions passed over, unwritten and taking no row (consumed with the next line).
    Builder& skip(int n) {
        pending_ += n;
        return *this;
    }
    // The line added last ends a screenful.
    Builder& pause() {
        if (!page_.empty() && !page_.back().lines.empty()) page_.back().lines.back().pause = true;
        return *this;
    }
    // The lines that follow form a block shown only when `shown`; passed over otherwise (on paper
    // leaving its rows blank when `keep_place`).
    Builder& when(bool shown, bool keep_place = true) {
        close();
        pages::Block b;
        b.shown = [shown] { return shown; };
        b.keep_place = keep_place;
        page_.push_back(std::move(b));
        open_ = true;
        return *this;
    }
    // The lines that follow are always shown.
    Builder& always() {
        close();
        page_.emplace_back();
        open_ = true;
        return *this;
    }
    pages::DevicePage done() {
        close();
        return std::move(page_);
    }

private:
    pages::Block& block() {
        if (!open_) always();
        return page_.back();
    }
    void close() {
        if (pending_ > 0) {   // captions passed over at the end of a block: a line never written
            pages::Block b;
            b.shown = [] { return false; };
            b.keep_place = false;
            pages::Line l;
            l.labels = pending_;
            l.advance = 0;
            b.lines.push_back(l);
            pending_ = 0;
            page_.push_back(std::move(b));
        }
        open_ = false;
    }
    pages::DevicePage page_;
    bool open_ = false;
    int pending_ = 0;
};

}  // namespace tlv::pagelines
