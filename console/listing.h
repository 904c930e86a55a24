#pragma once
// The shared shape of console listings: opened and closed by "----------".
#include "console/command_table.h"

#include <string_view>

namespace vantrel::console {

inline constexpr std::string_view LISTING_RULE = "----------";

// Sends the rule when made and again when it goes out of scope.
class Listing {
public:
    explicit Listing(const Out& out)
        : out_(out) {
        out_(LISTING_RULE);
    }
    ~Listing() { out_(LISTING_RULE); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    // The rule between two sections of one listing.
    void rule() const { out_(LISTING_RULE); }

private:
    const Out& out_;
};

} // namespace vantrel::console
