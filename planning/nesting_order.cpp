#include "planning/nesting_order.h"

#include "planning/box_nesting_index.h"
#include "planning/containment.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vantrel::planning {

namespace {

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

// Subpaths grouped into outlines: equal box, equal segments.
struct Outlines {
    std::vector<std::uint32_t> of_subpath;           // by subpath id
    std::vector<std::vector<std::uint32_t>> members; // by outline, ascending ids
};

Outlines group_equal(const SubpathSource& subpaths, const Containment& containment) {
    const std::size_t n = containment.size();
    std::vector<std::uint32_t> ids(n);
    std::iota(ids.begin(), ids.end(), std::uint32_t{0});
    std::sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t fa = containment.fingerprint(a), fb = containment.fingerprint(b);
        return fa != fb ? fa < fb : a < b;
    });
    Outlines out;
    out.of_subpath.assign(n, none);
    for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && containment.fingerprint(ids[end]) == containment.fingerprint(ids[run]))
            ++end;
        // Within a run of equal fingerprints, outlines are told apart by their segments.
        const std::size_t first_outline = out.members.size();
        for (std::size_t i = run; i < end; ++i) {
            const std::uint32_t id = ids[i];
            const geom::Path path = end - run > 1 ? subpaths.subpath(id) : geom::Path();
            std::uint32_t found = none;
            for (std::size_t o = first_outline; o < out.members.size() && found == none; ++o) {
                const std::uint32_t rep = out.members[o].front();
                if (containment.box(rep) == containment.box(id) && subpaths.subpath(rep) == path)
                    found = static_cast<std::uint32_t>(o);
            }
            if (found == none) {
                found = static_cast<std::uint32_t>(out.members.size());
                out.members.emplace_back();
            }
            out.members[found].push_back(id);
            out.of_subpath[id] = found;
        }
        run = end;
    }
    return out;
}

} // namespace

NestingOrder nesting_order(const SubpathSource& subpaths) {
    const std::size_t n = subpaths.size();
    Containment containment(subpaths);
    const Outlines outlines = group_equal(subpaths, containment);
    const std::size_t count = outlines.members.size();
    // An outline speaks through its first subpath. What is asked of it is kept by outline,
    // side by side: through the member lists every question would be a pointer chase.
    std::vector<std::uint32_t> reps(count);
    std::vector<char> closed(count);
    std::vector<geom::BBox> boxes(count);
    std::vector<double> girth(count);
    for (std::uint32_t o = 0; o < count; ++o) {
        reps[o] = outlines.members[o].front();
        closed[o] = containment.closed(reps[o]) ? 1 : 0;
        boxes[o] = containment.box(reps[o]);
        girth[o] = boxes[o].width() + boxes[o].height();
    }
    const auto rep = [&](std::uint32_t o) { return reps[o]; };
    // A box inside another and not equal to it is smaller in width plus height.
    const auto smaller = [&](std::uint32_t a, std::uint32_t b) {
        return girth[a] != girth[b] ? girth[a] < girth[b] : rep(a) < rep(b);
    };
    std::vector<std::uint32_t> visit(count);
    std::iota(visit.begin(), visit.end(), std::uint32_t{0});
    std::sort(visit.begin(), visit.end(), smaller);
    // An outline's place in that order, so candidates sort by a plain number.
    std::vector<std::uint32_t> rank(count);
    for (std::uint32_t r = 0; r < count; ++r)
        rank[visit[r]] = r;

    const BoxNestingIndex index(boxes);
    std::vector<std::uint32_t> candidates;
    // held[c]: some closed outline's box holds c's, so c's samples may be asked for again.
    std::vector<char> held(count, 0), holds(count, 0);
    // Outlines joined where one's box holds another's: an outline's answer depends only on
    // those of the outlines inside its box, all in its own group.
    std::vector<std::uint32_t> group(count);
    std::iota(group.begin(), group.end(), std::uint32_t{0});
    const auto root = [&](std::uint32_t o) {
        while (group[o] != o)
            o = group[o] = group[group[o]];
        return o;
    };
    // In the index's order, near boxes one after the other, not in the order of their
    // fingerprints, all over the page.
    for (const std::uint32_t o : index.names_in_tree_order()) {
        if (!closed[o])
            continue;
        candidates.clear();
        index.boxes_inside(boxes[o], candidates);
        for (const std::uint32_t c : candidates) {
            if (c == o)
                continue;
            held[c] = 1;
            holds[o] = 1;
            const std::uint32_t a = root(o), b = root(c);
            if (a != b)
                group[std::max(a, b)] = std::min(a, b);
        }
    }
    // The outlines holding some box, group by group and within a group from the smallest up:
    // the groups in the index's order, so the subpaths of one place are sampled together
    // instead of at random over the whole design.
    std::vector<std::uint32_t> group_place(count, none);
    std::uint32_t groups = 0;
    for (const std::uint32_t o : index.names_in_tree_order())
        if (std::uint32_t& place = group_place[root(o)]; place == none)
            place = groups++;
    std::erase_if(visit, [&](std::uint32_t o) { return !holds[o]; });
    for (const std::uint32_t o : visit)
        group_place[o] = group_place[root(o)];
    std::stable_sort(visit.begin(), visit.end(), [&](std::uint32_t a, std::uint32_t b) {
        return group_place[a] < group_place[b];
    });
    std::vector<std::vector<std::uint32_t>> inner_outlines(count);
    // known[c] == o: c lies inside something found inside o.
    std::vector<std::uint32_t> known(count, none);
    for (const std::uint32_t o : visit) {
        if (!closed[o])
            continue;
        candidates.clear();
        index.boxes_inside(boxes[o], candidates);
        std::erase(candidates, o);
        std::sort(candidates.begin(), candidates.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return rank[a] > rank[b]; });
        for (const std::uint32_t c : candidates) {
            if (known[c] != o) {
                if (!containment.samples_inside(rep(c), rep(o)))
                    continue;
                // Two outlines inside each other: the earlier holds the later.
                if (rep(c) < rep(o) && boxes[c] == boxes[o] && closed[c] &&
                    containment.samples_inside(rep(o), rep(c)))
                    continue;
                inner_outlines[o].push_back(c);
                // Its samples are seldom asked for again: what holds o holds c through o.
                containment.forget(rep(c));
            }
            for (const std::uint32_t x : inner_outlines[c])
                known[x] = o;
        }
        // Nothing closed around o: its samples will not be asked for again.
        if (!held[o])
            containment.forget(rep(o));
    }

    NestingOrder order;
    order.inners_of.resize(n);
    order.outers_of.resize(n);
    const auto wait = [&](std::uint32_t inner, std::uint32_t outer) {
        order.inners_of[outer].push_back(inner);
        order.outers_of[inner].push_back(outer);
        order.any = true;
    };
    for (std::uint32_t o = 0; o < count; ++o) {
        if (inner_outlines[o].empty())
            continue;
        for (const std::uint32_t c : inner_outlines[o])
            for (const std::uint32_t id : outlines.members[c])
                wait(id, rep(o));
        for (std::size_t m = 1; m < outlines.members[o].size(); ++m)
            wait(rep(o), outlines.members[o][m]);
    }
    for (auto& list : order.inners_of)
        std::sort(list.begin(), list.end());
    order.containment_tests = containment.tests_run();
    order.samplings = containment.samplings();
    return order;
}

} // namespace vantrel::planning
