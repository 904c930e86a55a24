#include "kernel/base/repeated_lines.h"

#include <algorithm>

namespace vantrel {

RepeatedLines::~RepeatedLines() {
    try {
        finish();
    } catch (...) {
        // A channel gone at the end of a load cannot be told the count.
    }
}

void RepeatedLines::say(std::string_view kind, std::string_view line) {
    // Few kinds per reader: a search is cheaper than a map.
    auto it =
        std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.name == kind; });
    if (it == kinds_.end()) {
        kinds_.push_back(Kind{std::string(kind), 0, 0});
        it = kinds_.end() - 1;
    }
    if (it->said < shown_per_kind) {
        ++it->said;
        if (sink_)
            sink_(line);
        return;
    }
    ++it->held;
}

void RepeatedLines::finish() {
    std::vector<Kind> kinds = std::move(kinds_);
    kinds_.clear();
    for (const Kind& kind : kinds)
        if (kind.held > 0 && sink_)
            sink_(kind.name + " \u2026 and " + grouped_count(kind.held) + " more");
}

std::string grouped_count(std::size_t count) {
    std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace vantrel
