// xml - XML documents
// PXP_Object: base of every PXP parser object; allocation through the C heap, never throwing.
#pragma once

#include <cstddef>
#include <cstdlib>

// Parser objects come from malloc and free: a failed allocation yields NULL instead of an exception,
// so the parser can report it as an error code. Arrays carry their count in front (the C++ ABI's
// array cookie, present because the destructor is virtual).
class PXP_Object
{
public:
    PXP_Object() = default;
    virtual ~PXP_Object() = default;

    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void* operator new[](std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }
    static void operator delete[](void* p) noexcept { std::free(p); }
};
