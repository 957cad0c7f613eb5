#include "LargeAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_threshold{0};
std::atomic<int> g_count{0};

void* allocate(std::size_t size) noexcept
{
    const std::size_t threshold = g_threshold.load(std::memory_order_relaxed);
    if (threshold > 0 && size >= threshold)
        g_count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

// The plain forms are replaced together (new and every delete that may meet its blocks), so the
// blocks stay on one heap under sanitizers too.
void* operator new(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace tandrel::test {

LargeAllocations::LargeAllocations(std::size_t threshold)
{
    g_count.store(0);
    g_threshold.store(threshold);
}

LargeAllocations::~LargeAllocations()
{
    g_threshold.store(0);
}

int LargeAllocations::count() const
{
    return g_count.load();
}

} // namespace tandrel::test
