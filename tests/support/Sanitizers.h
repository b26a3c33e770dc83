#pragma once
// Whether the running program carries the address sanitizer's runtime. The
// tests' own code is compiled without the sanitizers (only the code under
// test is instrumented), so the compiler's macro cannot tell.

bool UnderAddressSanitizer();
