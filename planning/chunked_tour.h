#pragma once
// A working order for 2-opt on large designs, where the blocks worth reversing are as long as
// the tour (the two ends of a long stroke lie anywhere): the order is a list of chunks, each a
// run of a backing array read forwards or backwards, so a reversal splits at most two chunks
// and reverses the list between, whatever the block's length. Once the list grows long it is
// written out into a fresh backing array of one chunk.
#include "planning/subpath_tour.h"
#include "platform/geom/point.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

class ChunkedTour {
public:
    // ends by subpath id; steps: every id once, in the order to start from.
    ChunkedTour(std::span<const SubpathEnds> ends, std::span<const SubpathTour::Step> steps);

    std::size_t size() const { return size_; }
    // Where subpath id stands and whether it runs reversed there.
    struct Place {
        std::size_t position;
        bool reversed;
    };
    Place place_of(std::size_t id) const;
    std::size_t position_of(std::size_t id) const { return place_of(id).position; }
    std::size_t id_at(std::size_t position) const { return entry_at(position) & id_mask; }
    // The ends by name: the first point of subpath id is named 2 id, its last 2 id + 1.
    std::uint32_t start_name_at(std::size_t position) const {
        const std::uint32_t entry = entry_at(position);
        return 2 * (entry & id_mask) + (entry >> 31);
    }
    std::uint32_t end_name_at(std::size_t position) const { return start_name_at(position) ^ 1; }
    geom::Point point(std::uint32_t name) const { return ends_[name]; }
    std::span<const geom::Point> end_points() const { return ends_; }
    geom::Point start_at(std::size_t position) const { return ends_[start_name_at(position)]; }
    geom::Point end_at(std::size_t position) const { return ends_[end_name_at(position)]; }
    // The travel into the subpath at a position (0 at the first).
    double link_into(std::size_t position) const {
        return position == 0 || position >= size_
                   ? 0.0
                   : travel_distance(end_at(position - 1), start_at(position));
    }
    // Change of travel that reversing the block [j, k) would bring; negative is shorter.
    double delta_distance(std::size_t j, std::size_t k) const {
        // The terms in the order of SubpathTour::delta_distance; each end looked up once.
        const geom::Point a1 = start_at(j), b0 = end_at(k - 1);
        double delta = 0.0;
        if (k < size_) {
            const geom::Point b1 = start_at(k);
            delta += travel_distance(a1, b1) - travel_distance(b0, b1);
        }
        if (j > 0) {
            const geom::Point a0 = end_at(j - 1);
            delta += travel_distance(a0, b0) - travel_distance(a0, a1);
        }
        return delta;
    }
    // Reverses the block [j, k): each subpath's direction and the order of the block.
    void cross(std::size_t j, std::size_t k);
    // As SubpathTour: sums below this are no change, and all ends finite or not.
    double epsilon() const { return epsilon_; }
    bool finite() const { return finite_; }

    // Marks the subpaths whose ids are flagged; next_marked then finds the next position
    // holding one, or size().
    void mark(std::vector<char> flagged_ids);
    std::size_t next_marked(std::size_t from) const;

    // The order as it stands.
    std::vector<SubpathTour::Step> steps() const;

private:
    // A backing entry is the id with two flags: the subpath there runs reversed when read
    // forwards, and it was ever reversed (its close is then an explicit line).
    static constexpr std::uint32_t reversed_flag = 1u << 31, crossed_flag = 1u << 30,
                                   id_mask = crossed_flag - 1;
    // Backing [begin, end), read from end - 1 down when reversed; first: its first position;
    // crossed: reversed at some time since the backing was written (all its subpaths were).
    struct Chunk {
        std::uint32_t begin, end, first;
        bool reversed, crossed;
    };
    // The chunk (its index in order_) holding a position, and the backing slot there.
    struct Spot {
        std::size_t chunk;
        std::uint32_t slot;
    };
    Spot locate(std::size_t position) const;
    std::uint32_t entry_at(std::size_t position) const {
        const Spot at = locate(position);
        return backing_[at.slot] ^ (chunks_[order_[at.chunk]].reversed ? reversed_flag : 0u);
    }
    void split_at(std::size_t position);
    void write_out();

    std::size_t size_;
    std::vector<geom::Point> ends_;
    // By slot: id and reversed flag as the slot was written; by id: its slot.
    std::vector<std::uint32_t> backing_, slot_of_, spare_;
    // Marked subpaths, one bit per slot.
    std::vector<char> marked_ids_;
    std::vector<std::uint64_t> marked_slots_;
    // chunks_ by chunk id; order_: chunk ids in tour order; by_slot_: ids by begin.
    std::vector<Chunk> chunks_;
    std::vector<std::uint32_t> order_, by_slot_;
    std::size_t most_chunks_;
    // Where in order_ the last position was found: a guess, checked before it is used.
    mutable std::size_t last_chunk_ = 0;
    double epsilon_ = 1e-9;
    bool finite_ = true;
};

} // namespace vantrel::planning
