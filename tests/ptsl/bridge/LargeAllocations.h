#pragma once

#include <cstddef>

namespace tandrel::test {

// Counts the allocations through operator new of at least `threshold` bytes while it lives, in
// any thread of this program and in the libraries it loads: how often a large text is copied.
class LargeAllocations {
public:
    explicit LargeAllocations(std::size_t threshold);
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations&) = delete;
    LargeAllocations& operator=(const LargeAllocations&) = delete;

    int count() const;
};

} // namespace tandrel::test
