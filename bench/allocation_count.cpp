#include "allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

thread_local uint64_t t_allocations = 0;

}  // namespace

// Replaces the global allocation functions of the whole program. The count is the thread's own, so that cases on
// several threads do not contend for it.
void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept
{
    std::free(block);
}

namespace velto {

uint64_t AllocationsOfThisThread()
{
    return t_allocations;
}

}  // namespace velto
