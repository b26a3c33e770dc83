#include "Sanitizers.h"

// One of the runtime's public entry points, bound only when it is linked in.
extern "C" int __asan_address_is_poisoned(const volatile void* address) __attribute__((weak));

bool UnderAddressSanitizer() {
    return __asan_address_is_poisoned != nullptr;
}
