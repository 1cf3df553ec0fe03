// What a throw becomes in the module: clang 14 has no WebAssembly exception handling, so the
// standard library's throws in the reference host (where memory has run out) stop the call with a
// trap, which the JavaScript host sees as a RuntimeError, instead of failing to link.
#include <stddef.h>

extern "C" void *__cxa_allocate_exception(size_t)
{
    __builtin_trap();
}

extern "C" void __cxa_throw(void *, void *, void (*)(void *))
{
    __builtin_trap();
}
