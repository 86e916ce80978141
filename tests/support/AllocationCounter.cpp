/*
 * Replaces every global operator new and delete with versions over malloc and free. They keep a
 * per-thread count of live blocks, which liveBlocks() reports.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that what Qt's own threads do meanwhile does not count.
thread_local qint64 live = 0;

void *allocate(std::size_t size) noexcept
{
    // malloc(0) may return null; asking for one byte gives a zero-size new a real, distinct block,
    // as operator new must.
    void *block = std::malloc(size ? size : 1);
    if (block)
        ++live;
    return block;
}

void release(void *block) noexcept
{
    // Deleting null is allowed and leaves the count unchanged.
    if (block) {
        --live;
        std::free(block);
    }
}

} // namespace

qint64 AllocationCounter::liveBlocks()
{
    return live;
}

void *operator new(std::size_t size)
{
    if (void *block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    // The array form shares the single-object path, so counting and bad_alloc behave the same for
    // both.
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *block) noexcept
{
    release(block);
}

void operator delete[](void *block) noexcept
{
    release(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    release(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    release(block);
}
