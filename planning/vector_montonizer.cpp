/*
 * Stores every edge in edges_ and each edge end as a height event in clusters_. scanline sorts the
 * events once, places a cursor between two neighbouring events, and walks it up or down, flipping
 * an edge in or out of actives_ at each event it passes. The dirty flags make sorting and
 * placement lazy: adding edges marks all three, while moving the scanline marks only the order of
 * the actives. reset and clear set the position flag, so the next scanline places the cursor
 * afresh.
 */
#include "planning/vector_montonizer.h"

#include <algorithm>
#include <cmath>

namespace vantrel::planning {

ScanEdge::ScanEdge(geom::Point a, geom::Point b, std::optional<std::size_t> object)
    : a_(a)
    , b_(b)
    , upper_(a.y > b.y ? a : b)
    , lower_(a.y < b.y ? a : b)
    , object_(object) {
    if (b.x == a.x) {
        slope_ = VectorMontonizer::infinity;
        y_intercept_ = VectorMontonizer::infinity;
    } else {
        slope_ = (b.y - a.y) / (b.x - a.x);
        y_intercept_ = a.y - slope_ * a.x;
    }
}

double ScanEdge::intercept(double y) const {
    if (slope_ == VectorMontonizer::infinity)
        return lower_.x;
    // This solves y = slope·x + y_intercept for x. For the edge (0,0)–(10,20), slope is 2 and the
    // intercept 0, so height 10 gives x 5.
    return (y - y_intercept_) / slope_;
}

VectorMontonizer::VectorMontonizer(double low_value, double high_value, double start)
    : start_(start)
    , current_(start)
    , valid_low_value_(low_value)
    , valid_high_value_(high_value) {}

std::size_t VectorMontonizer::add_edge(ScanEdge edge) {
    edges_.push_back(edge);
    // The returned id is the edge's index in edges_, which events, actives_ and toggle all refer
    // to.
    return edges_.size() - 1;
}

void VectorMontonizer::add_segments(std::span<const ScanEdge> edges) {
    for (const ScanEdge& e : edges) {
        const std::size_t id = add_edge(e);
        // Each edge starts inactive whatever current() is, and it gets its upper event, then its
        // lower one.
        edges_[id].active = false;
        clusters_.push_back({e.upper().y, id});
        clusters_.push_back({e.lower().y, id});
    }
    dirty_cluster_sort_ = dirty_actives_sort_ = dirty_cluster_position_ = true;
}

void VectorMontonizer::add_cluster(std::span<const geom::Point> points) {
    // Room for the whole outline at once; doubling at least, so many small clusters stay
    // linear.
    if (edges_.size() + points.size() > edges_.capacity())
        edges_.reserve(std::max(edges_.size() + points.size(), 2 * edges_.capacity()));
    if (clusters_.size() + 2 * points.size() > clusters_.capacity())
        clusters_.reserve(std::max(clusters_.size() + 2 * points.size(), 2 * clusters_.capacity()));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const geom::Point p0 = points[i - 1], p1 = points[i];
        const double high_y = std::max(p0.y, p1.y), low_y = std::min(p0.y, p1.y);
        if (valid_low_value_ > high_y || valid_high_value_ < low_y)
            continue;
        const std::size_t id = add_edge(ScanEdge(p0, p1));
        // An end on or past a valid bound gets no event, so within the range the edge is toggled
        // only at its other end.
        if (valid_low_value_ < low_y)
            clusters_.push_back({low_y, id});
        if (valid_high_value_ > high_y)
            clusters_.push_back({high_y, id});
        // Edges spanning the start height are switched on now and kept in initial_actives_ for
        // reset. With the default start of −infinity, no finite edge qualifies.
        if (low_y <= current_ && current_ <= high_y) {
            edges_[id].active = true;
            actives_.push_back(id);
            initial_actives_.push_back(id);
        }
    }
    dirty_cluster_sort_ = dirty_actives_sort_ = dirty_cluster_position_ = true;
}

void VectorMontonizer::clear() {
    edges_.clear();
    clusters_.clear();
    actives_.clear();
    initial_actives_.clear();
    current_ = start_;
    cluster_range_index_ = 0;
    cluster_low_value_ = infinity;
    cluster_high_value_ = -infinity;
    dirty_cluster_sort_ = dirty_actives_sort_ = dirty_cluster_position_ = true;
}

// The flags of the current actives are cleared before the initial set is copied back, so an edge's
// flag stays set exactly when its id is in actives_. clusters_ stays sorted, so only the position
// and the order of the actives are marked dirty.
void VectorMontonizer::reset() {
    for (std::size_t e : actives_)
        edges_[e].active = false;
    actives_ = initial_actives_;
    for (std::size_t e : actives_)
        edges_[e].active = true;
    current_ = start_;
    cluster_range_index_ = 0;
    cluster_low_value_ = infinity;
    cluster_high_value_ = -infinity;
    dirty_actives_sort_ = dirty_cluster_position_ = true;
}

bool VectorMontonizer::valid_range() const {
    return valid_low_value_ <= current_ && current_ <= valid_high_value_;
}

bool VectorMontonizer::next_intercept(double delta) {
    scanline(current_ + delta);
    sort_actives();
    return valid_range();
}

void VectorMontonizer::sort_clusters() {
    if (!dirty_cluster_sort_)
        return;
    // Events of one height stay in the order they were added, which is the order of their
    // edges (an edge's two events at one height are alike): sorting on the edge as well gives
    // that order without the buffer a stable sort allocates at every call. A height that is no
    // number orders nothing, so there the stable sort keeps what it can.
    const bool numbers = std::none_of(clusters_.begin(), clusters_.end(),
                                      [](const Event& e) { return std::isnan(e.y); });
    if (numbers)
        std::sort(clusters_.begin(), clusters_.end(), [](const Event& l, const Event& r) {
            return l.y < r.y || (!(r.y < l.y) && l.edge < r.edge);
        });
    else
        std::stable_sort(clusters_.begin(), clusters_.end(),
                         [](const Event& l, const Event& r) { return l.y < r.y; });
    dirty_cluster_sort_ = false;
}

void VectorMontonizer::sort_actives() {
    if (!dirty_actives_sort_)
        return;
    const auto before = [this](std::size_t l, std::size_t r) {
        return intercept(l) < intercept(r);
    };
    // A scanline mostly crosses a few edges: an insertion sort, as stable as the library's but
    // without its buffer, which a point test would allocate every time.
    constexpr std::size_t few = 16;
    if (actives_.size() > few) {
        std::stable_sort(actives_.begin(), actives_.end(), before);
    } else {
        for (std::size_t i = 1; i < actives_.size(); ++i)
            for (std::size_t k = i; k > 0 && before(actives_[k], actives_[k - 1]); --k)
                std::swap(actives_[k], actives_[k - 1]);
    }
    dirty_actives_sort_ = false;
}

// The cursor starts before the first event (index −1, high −infinity) and steps up until
// cluster_low_value_ < current_ <= cluster_high_value_. The events passed here are not toggled,
// because the actives already stand for current_. Example: events at 0 and 10 with current 5 leave
// index 1.
void VectorMontonizer::find_cluster_position() {
    if (!dirty_cluster_position_)
        return;
    sort_clusters();
    cluster_range_index_ = -1;
    cluster_high_value_ = -infinity;
    increment_cluster();
    while (current_ > cluster_high_value_)
        increment_cluster();
    dirty_cluster_position_ = false;
}

// At index k the cursor lies between events k−1 and k. Stepping up passes event k and returns its
// edge; the bounds become event k's y and event k+1's y, or infinity past the end. From index −1,
// or past the last event, nothing is passed.
std::optional<std::size_t> VectorMontonizer::increment_cluster() {
    ++cluster_range_index_;
    cluster_low_value_ = cluster_high_value_;
    const auto size = static_cast<std::ptrdiff_t>(clusters_.size());
    cluster_high_value_ = cluster_range_index_ < size
                              ? clusters_[static_cast<std::size_t>(cluster_range_index_)].y
                              : infinity;
    if (cluster_range_index_ > 0 && cluster_range_index_ - 1 < size)
        return clusters_[static_cast<std::size_t>(cluster_range_index_ - 1)].edge;
    return std::nullopt;
}

// This mirrors increment_cluster: from index k it steps back over event k−1 and returns that
// event's edge. The new low bound is event k−2's y, or −infinity.
std::optional<std::size_t> VectorMontonizer::decrement_cluster() {
    --cluster_range_index_;
    cluster_high_value_ = cluster_low_value_;
    cluster_low_value_ = cluster_range_index_ > 0
                             ? clusters_[static_cast<std::size_t>(cluster_range_index_ - 1)].y
                             : -infinity;
    if (cluster_range_index_ >= 0 &&
        cluster_range_index_ < static_cast<std::ptrdiff_t>(clusters_.size()))
        return clusters_[static_cast<std::size_t>(cluster_range_index_)].edge;
    return std::nullopt;
}

void VectorMontonizer::toggle(std::size_t e) {
    // This requires that a set flag means the id is in actives_. Appending puts the id last, so
    // the list must go through sort_actives before it is read in order.
    if (edges_[e].active) {
        edges_[e].active = false;
        actives_.erase(std::find(actives_.begin(), actives_.end(), e));
    } else {
        edges_[e].active = true;
        actives_.push_back(e);
    }
}

void VectorMontonizer::scanline(double scan) {
    // Any move can change the left-to-right order of the actives, so that order is marked dirty
    // first.
    dirty_actives_sort_ = true;
    sort_clusters();
    find_cluster_position();
    // Downward, stepping stops once scan >= cluster_low_value_, so an event exactly at scan stays
    // passed. Upward, it stops once scan <= cluster_high_value_, so such an event is not passed.
    while (scan < cluster_low_value_) {
        if (const auto e = decrement_cluster())
            toggle(*e);
    }
    while (scan > cluster_high_value_) {
        if (const auto e = increment_cluster())
            toggle(*e);
    }
    current_ = scan;
}

bool VectorMontonizer::is_point_inside(double x, double y) {
    scanline(y);
    sort_actives();
    // Sorted actives pair left to right as (0,1), (2,3) and so on, with each span's ends included.
    // Example: the square 0..10 at y 5 has actives at x 0 and 10, so x 10 counts as inside.
    for (std::size_t i = 1; i < actives_.size(); i += 2) {
        const double left = intercept(actives_[i - 1]), right = intercept(actives_[i]);
        if (left <= x && x <= right)
            return true;
    }
    return false;
}

} // namespace vantrel::planning
