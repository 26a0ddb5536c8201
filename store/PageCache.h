#pragma once
// The few pages of rows a grid or a cursor keeps read: when the cache is
// full, the page used longest ago makes room.

#include <algorithm>
#include <cstddef>

namespace rv {

// `pages` maps a page number to a page with a `used` stamp (larger: used
// later). Holding `kept` pages or more, the one with the smallest stamp goes.
template <class Pages> void dropLeastUsedPage(Pages& pages, std::size_t kept) {
    if (pages.empty() || pages.size() < kept)
        return;
    pages.erase(std::min_element(pages.begin(), pages.end(),
                                 [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
}

}  // namespace rv
