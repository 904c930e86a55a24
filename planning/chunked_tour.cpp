#include "planning/chunked_tour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vantrel::planning {

namespace {

// The first set bit in [lo, hi), or hi.
std::uint32_t first_set_bit(const std::vector<std::uint64_t>& bits, std::uint32_t lo,
                            std::uint32_t hi) {
    for (std::uint32_t at = lo; at < hi;) {
        std::uint64_t word = bits[at / 64] >> (at % 64);
        if (word != 0)
            return std::min(hi, at + static_cast<std::uint32_t>(__builtin_ctzll(word)));
        at = (at / 64 + 1) * 64;
    }
    return hi;
}

// The last set bit in [lo, hi), or hi.
std::uint32_t last_set_bit(const std::vector<std::uint64_t>& bits, std::uint32_t lo,
                           std::uint32_t hi) {
    for (std::uint32_t top = hi; top > lo;) {
        const std::uint32_t at = top - 1; // the highest bit still to look at
        const std::uint64_t word = bits[at / 64] << (63 - at % 64);
        if (word != 0) {
            const std::uint32_t found = at - static_cast<std::uint32_t>(__builtin_clzll(word));
            return found >= lo ? found : hi;
        }
        top = at - at % 64;
    }
    return hi;
}

} // namespace

ChunkedTour::ChunkedTour(std::span<const SubpathEnds> ends,
                         std::span<const SubpathTour::Step> steps)
    : size_(steps.size())
    , backing_(steps.size())
    , slot_of_(ends.size()) {
    if (steps.size() != ends.size())
        throw std::invalid_argument("an order must name every subpath once");
    if (ends.size() > id_mask)
        throw std::length_error("too many subpaths to order");
    EndPoints points = end_points_of(ends);
    ends_ = std::move(points.names);
    epsilon_ = points.epsilon;
    finite_ = points.finite;
    for (std::size_t p = 0; p < steps.size(); ++p) {
        backing_[p] = steps[p].id | (steps[p].reversed ? reversed_flag | crossed_flag : 0u) |
                      (steps[p].crossed ? crossed_flag : 0u);
        slot_of_[steps[p].id] = static_cast<std::uint32_t>(p);
    }
    // A reversal costs about the chunk count, a write-out the subpath count, and one comes
    // every half of most_chunks_ reversals.
    most_chunks_ = std::max<std::size_t>(16, static_cast<std::size_t>(std::sqrt(size_)) / 2);
    chunks_.push_back({0, static_cast<std::uint32_t>(size_), 0, false, false});
    order_.push_back(0);
    by_slot_.push_back(0);
}

ChunkedTour::Spot ChunkedTour::locate(std::size_t position) const {
    // The passes ask about one position after the other, mostly in the chunk asked last.
    if (last_chunk_ < order_.size()) {
        const Chunk& c = chunks_[order_[last_chunk_]];
        if (position >= c.first && position - c.first < c.end - c.begin) {
            const auto offset = static_cast<std::uint32_t>(position - c.first);
            return {last_chunk_, c.reversed ? c.end - 1 - offset : c.begin + offset};
        }
    }
    const auto after = std::upper_bound(
        order_.begin(), order_.end(), position,
        [&](std::size_t p, std::uint32_t chunk) { return p < chunks_[chunk].first; });
    const std::size_t at = static_cast<std::size_t>(after - order_.begin()) - 1;
    last_chunk_ = at;
    const Chunk& c = chunks_[order_[at]];
    const auto offset = static_cast<std::uint32_t>(position - c.first);
    return {at, c.reversed ? c.end - 1 - offset : c.begin + offset};
}

ChunkedTour::Place ChunkedTour::place_of(std::size_t id) const {
    const std::uint32_t slot = slot_of_[id];
    const auto after = std::upper_bound(
        by_slot_.begin(), by_slot_.end(), slot,
        [&](std::uint32_t s, std::uint32_t chunk) { return s < chunks_[chunk].begin; });
    const Chunk& c = chunks_[*(after - 1)];
    const std::size_t position = c.first + (c.reversed ? c.end - 1 - slot : slot - c.begin);
    return {position, ((backing_[slot] >> 31) != 0) != c.reversed};
}

void ChunkedTour::split_at(std::size_t position) {
    if (position == 0 || position >= size_)
        return;
    const Spot at = locate(position);
    const std::uint32_t id = order_[at.chunk];
    Chunk c = chunks_[id];
    if (c.first == position)
        return;
    const auto offset = static_cast<std::uint32_t>(position - c.first);
    const auto in_slots = std::lower_bound(
        by_slot_.begin(), by_slot_.end(), c.begin,
        [&](std::uint32_t chunk, std::uint32_t b) { return chunks_[chunk].begin < b; });
    const auto fresh = static_cast<std::uint32_t>(chunks_.size());
    Chunk rest = c;
    rest.first = static_cast<std::uint32_t>(position);
    if (!c.reversed) {
        rest.begin = c.begin + offset;
        c.end = rest.begin;
        by_slot_.insert(in_slots + 1, fresh);
    } else {
        // Read backwards, the first positions are the slots at the top.
        rest.end = c.end - offset;
        c.begin = rest.end;
        by_slot_.insert(in_slots, fresh);
    }
    chunks_[id] = c;
    chunks_.push_back(rest);
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at.chunk) + 1, fresh);
}

void ChunkedTour::cross(std::size_t j, std::size_t k) {
    if (k <= j)
        return;
    split_at(j);
    split_at(k);
    const std::size_t from = locate(j).chunk;
    const std::size_t to = k < size_ ? locate(k).chunk : order_.size();
    std::reverse(order_.begin() + static_cast<std::ptrdiff_t>(from),
                 order_.begin() + static_cast<std::ptrdiff_t>(to));
    auto first = static_cast<std::uint32_t>(j);
    for (std::size_t i = from; i < to; ++i) {
        Chunk& c = chunks_[order_[i]];
        c.reversed = !c.reversed;
        c.crossed = true;
        c.first = first;
        first += c.end - c.begin;
    }
    if (order_.size() > most_chunks_)
        write_out();
}

void ChunkedTour::write_out() {
    // Into the spare array, kept between write-outs: a fresh one each time would come from
    // the system page by page.
    std::vector<std::uint32_t>& backing = spare_;
    backing.resize(size_);
    std::uint32_t position = 0;
    for (const std::uint32_t id : order_) {
        const Chunk& c = chunks_[id];
        const std::uint32_t flags =
            (c.reversed ? reversed_flag : 0u) | (c.crossed ? crossed_flag : 0u);
        for (std::uint32_t i = 0; i < c.end - c.begin; ++i, ++position) {
            const std::uint32_t slot = c.reversed ? c.end - 1 - i : c.begin + i;
            const std::uint32_t entry = backing_[slot] ^ (flags & reversed_flag);
            backing[position] = entry | (flags & crossed_flag);
            slot_of_[entry & id_mask] = position;
        }
    }
    std::swap(backing_, spare_);
    chunks_.assign(1, {0, static_cast<std::uint32_t>(size_), 0, false, false});
    order_.assign(1, 0);
    by_slot_.assign(1, 0);
    if (!marked_ids_.empty())
        mark(std::move(marked_ids_));
}

void ChunkedTour::mark(std::vector<char> flagged_ids) {
    if (flagged_ids.size() != size_)
        throw std::invalid_argument("marks must flag every subpath");
    marked_ids_ = std::move(flagged_ids);
    marked_slots_.assign((size_ + 63) / 64, 0);
    for (std::size_t slot = 0; slot < size_; ++slot)
        if (marked_ids_[backing_[slot] & id_mask])
            marked_slots_[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

std::size_t ChunkedTour::next_marked(std::size_t from) const {
    if (marked_ids_.empty() || from >= size_)
        return size_;
    const Spot at = locate(from);
    for (std::size_t i = at.chunk; i < order_.size(); ++i) {
        const Chunk& c = chunks_[order_[i]];
        if (!c.reversed) {
            const std::uint32_t lo = i == at.chunk ? at.slot : c.begin;
            const std::uint32_t bit = first_set_bit(marked_slots_, lo, c.end);
            if (bit < c.end)
                return c.first + (bit - c.begin);
        } else {
            const std::uint32_t hi = i == at.chunk ? at.slot + 1 : c.end;
            const std::uint32_t bit = last_set_bit(marked_slots_, c.begin, hi);
            if (bit < hi)
                return c.first + (c.end - 1 - bit);
        }
    }
    return size_;
}

std::vector<SubpathTour::Step> ChunkedTour::steps() const {
    std::vector<SubpathTour::Step> out;
    out.reserve(size_);
    for (const std::uint32_t id : order_) {
        const Chunk& c = chunks_[id];
        for (std::uint32_t i = 0; i < c.end - c.begin; ++i) {
            const std::uint32_t entry = backing_[c.reversed ? c.end - 1 - i : c.begin + i];
            out.push_back({entry & id_mask, ((entry >> 31) != 0) != c.reversed,
                           c.crossed || (entry & crossed_flag) != 0});
        }
    }
    return out;
}

} // namespace vantrel::planning
