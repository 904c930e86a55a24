#include "planning/inner_first_order.h"

#include "planning/chunked_tour.h"
#include "planning/endpoint_index.h"
#include "planning/near_two_opt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <tuple>

namespace vantrel::planning {

namespace {
// From a greedy start the first 2-opt pass shortens travel most and each later one less; the
// passes stop after the fifth.
constexpr std::size_t two_opt_passes = 5;
// End weights in the greedy's index: a free end weighs 1, a taken or waiting one 0.
constexpr double free_end = 1.0, held_end = 0.0;
// Ends drawn at one point (stacked copies): from such a point the nearest free end is the
// lowest free one of the stack itself. The index would find it too, but to break the tie by
// name it visits every end of the stack, at every step.
class EndStacks {
public:
    explicit EndStacks(std::span<const geom::Point> ends)
        : stack_of_(ends.size(), none) {
        // Sorted with their points beside them: through the names every comparison would
        // fetch two points from anywhere in the input.
        struct Named {
            geom::Point at;
            std::uint32_t name;
        };
        std::vector<Named> names;
        for (std::uint32_t name = 0; name < ends.size(); ++name)
            if (std::isfinite(ends[name].x) && std::isfinite(ends[name].y))
                names.push_back({ends[name], name});
        std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
            return std::tie(a.at.x, a.at.y, a.name) < std::tie(b.at.x, b.at.y, b.name);
        });
        for (std::size_t run = 0; run < names.size();) {
            std::size_t end = run + 1;
            while (end < names.size() && names[end].at == names[run].at)
                ++end;
            // The two ends of one closed subpath alone are asked about only from that
            // subpath, once it is taken: such a pair answers nothing and gets no stack.
            if (end - run > 1 && names[run].name >> 1 != names[end - 1].name >> 1) {
                for (std::size_t i = run; i < end; ++i)
                    stack_of_[names[i].name] = static_cast<std::uint32_t>(free_.size());
                free_.emplace_back();
            }
            run = end;
        }
    }
    void freed(std::uint32_t name) {
        if (!free_.empty() && stack_of_[name] != none)
            free_[stack_of_[name]].push(name);
    }
    // The lowest free end stacked with name, if any; is_free tells which still are.
    template <class IsFree>
    std::optional<std::uint32_t> lowest_free(std::uint32_t name, IsFree is_free) {
        // Without stacks nothing is looked up: a look-up by name is a cache miss.
        if (free_.empty() || stack_of_[name] == none)
            return std::nullopt;
        auto& heap = free_[stack_of_[name]];
        while (!heap.empty() && !is_free(heap.top()))
            heap.pop();
        if (heap.empty())
            return std::nullopt;
        return heap.top();
    }

private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    using LowestFirst =
        std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<std::uint32_t>>;
    std::vector<std::uint32_t> stack_of_; // by end name
    std::vector<LowestFirst> free_;       // by stack: ends freed, lowest on top
};

// Better than the greedy tour by 2-opt passes that never reverse a block holding an inner and
// its outer. The neighbour lists and the chunked order live only as long as the passes, so
// the path is built without them. The passes name every subpath by its place in the greedy
// tour: what they read for neighbouring places (ends, neighbour lists, inner lists) then lies
// side by side in memory, where in input order a shuffled design missed the cache at nearly
// every look-up once its ends outgrew it. Nothing in the passes breaks a tie by name, and the
// neighbour lists are found under the input's names, so the order comes out the same.
std::vector<SubpathTour::Step> improved_steps(std::span<const SubpathEnds> ends,
                                              std::vector<SubpathTour::Step> steps,
                                              const NestingOrder& nesting) {
    const std::size_t n = steps.size();
    // local_of[id]: its place in the greedy tour, the name the passes know it by.
    std::vector<std::uint32_t> local_of(n);
    for (std::uint32_t p = 0; p < n; ++p)
        local_of[steps[p].id] = p;
    std::optional<ChunkedTour> tour;
    {
        std::vector<SubpathEnds> local_ends(n);
        std::vector<SubpathTour::Step> local_steps(n);
        for (std::uint32_t p = 0; p < n; ++p) {
            local_ends[p] = ends[steps[p].id];
            local_steps[p] = {p, steps[p].reversed, steps[p].crossed};
        }
        tour.emplace(local_ends, local_steps);
    }
    if (!tour->finite())
        return steps;
    NestingOrder local;
    if (nesting.any) {
        local.any = true;
        local.inners_of.resize(n);
        std::vector<char> outers(n);
        for (std::uint32_t p = 0; p < n; ++p) {
            const std::vector<std::uint32_t>& inners = nesting.inners_of[steps[p].id];
            // In the input's order of names: the guard may stop part way through a list.
            for (const std::uint32_t inner : inners)
                local.inners_of[p].push_back(local_of[inner]);
            outers[p] = inners.empty() ? 0 : 1;
        }
        tour->mark(std::move(outers));
    }
    const EndNeighbours near = [&] {
        std::vector<geom::Point> points(2 * n);
        std::vector<std::uint32_t> renamed(2 * n);
        for (std::uint32_t id = 0; id < n; ++id) {
            points[2 * id] = ends[id].first, points[2 * id + 1] = ends[id].last;
            renamed[2 * id] = 2 * local_of[id], renamed[2 * id + 1] = 2 * local_of[id] + 1;
        }
        return EndNeighbours(points, two_opt_neighbours, renamed);
    }();
    if (local.any)
        run_near_two_opt(*tour, NestingGuard(local), near, two_opt_passes);
    else
        run_near_two_opt(*tour, NoOrderGuard{}, near, two_opt_passes);
    std::vector<SubpathTour::Step> out = tour->steps();
    for (SubpathTour::Step& step : out)
        step.id = steps[step.id].id;
    return out;
}

} // namespace

std::vector<SubpathTour::Step> free_nearest_tour(std::span<const SubpathEnds> subpath_ends,
                                                 const NestingOrder& nesting) {
    const std::size_t n = subpath_ends.size();
    std::vector<SubpathTour::Step> steps;
    if (n == 0)
        return steps;
    steps.reserve(n);
    // Ends are named 2 id (first point) and 2 id + 1 (last point).
    std::vector<geom::Point> ends(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        ends[2 * i] = subpath_ends[i].first;
        ends[2 * i + 1] = subpath_ends[i].last;
    }
    EndpointIndex index(ends);
    EndStacks stacks(ends);
    std::vector<std::uint32_t> waiting(n);
    std::vector<char> taken(n, 0);
    const auto set_free = [&](std::uint32_t id) {
        for (const std::uint32_t name : {2 * id, 2 * id + 1}) {
            index.set_weight(name, free_end);
            stacks.freed(name);
        }
    };
    const auto is_free = [&](std::uint32_t name) {
        return !taken[name >> 1] && waiting[name >> 1] == 0;
    };
    {
        std::vector<double> weights(2 * n, held_end);
        for (std::uint32_t i = 0; i < n; ++i) {
            waiting[i] = static_cast<std::uint32_t>(nesting.inners_of[i].size());
            if (waiting[i] == 0) {
                weights[2 * i] = weights[2 * i + 1] = free_end;
                stacks.freed(2 * i);
                stacks.freed(2 * i + 1);
            }
        }
        index.set_weights(weights);
    }
    std::uint32_t lowest_untaken = 0;
    const auto take = [&](std::uint32_t id, bool reversed) {
        taken[id] = 1;
        index.set_weight(2 * id, held_end);
        index.set_weight(2 * id + 1, held_end);
        steps.push_back({id, reversed});
        if (nesting.any)
            for (const std::uint32_t outer : nesting.outers_of[id])
                if (--waiting[outer] == 0 && !taken[outer])
                    set_free(outer);
        while (lowest_untaken < n && taken[lowest_untaken])
            ++lowest_untaken;
    };
    // The first free subpath in input order starts the tour, run as drawn.
    std::uint32_t first = 0;
    while (first < n && waiting[first] != 0)
        ++first;
    take(first < n ? first : 0, false);
    // The end the tour stands at, by name.
    std::uint32_t at = 2 * steps.back().id + 1;
    while (steps.size() < n) {
        auto end = stacks.lowest_free(at, is_free);
        if (!end)
            end = index.nearest(ends[at], free_end);
        // Nothing free: only a cycle of waits is left, broken at its lowest id.
        const std::uint32_t id = end ? *end >> 1 : lowest_untaken;
        const bool reversed = end && (*end & 1u);
        take(id, reversed);
        at = reversed ? 2 * id : 2 * id + 1;
    }
    return steps;
}

geom::Path inner_first_order(const SubpathSource& subpaths) {
    std::vector<SubpathEnds> ends;
    ends.reserve(subpaths.size());
    std::size_t segments = 0;
    // One path reused for every subpath: a fresh one each would allocate once per subpath.
    geom::Path sub;
    for (std::size_t id = 0; id < subpaths.size(); ++id) {
        subpaths.subpath_into(id, sub);
        ends.push_back({*sub.first_point(), *sub.last_point()});
        // A reversed close may become a line and a close.
        segments += sub.size() + 2;
    }
    const NestingOrder nesting = nesting_order(subpaths);
    std::vector<SubpathTour::Step> steps = free_nearest_tour(ends, nesting);
    steps = improved_steps(ends, std::move(steps), nesting);
    SubpathTour tour(ends);
    tour.arrange(steps);
    return tour.build(subpaths, segments);
}

} // namespace vantrel::planning
