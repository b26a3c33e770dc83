#pragma once
// libpng reports its errors by a long jump. Every libpng call goes through
// PngGuarded, whose frame holds no C++ object, and every callback of ours
// catches its own exceptions before it jumps, so no destructor is ever
// skipped. The reason, or the exception of our stream, is carried out in a
// PngErrorState and turned into an ordinary C++ exception by PngRethrow.

#include <png.h>

#include <csetjmp>
#include <exception>
#include <string>

struct PngErrorState {
    char message[256] = {};         // libpng's reason, or ours
    std::exception_ptr streamError; // thrown by one of our streams in a callback
};

// The error and warning functions given to png_create_*_struct with a
// PngErrorState as the error pointer.
void PngOnError(png_structp png, png_const_charp message);
void PngOnWarning(png_structp png, png_const_charp message);

// From one of our callbacks: keeps `message` as the reason and jumps back
// to the PngGuarded call that is running.
[[noreturn]] void PngFail(png_structp png, const char* message);

// Runs `body` (libpng calls only, no C++ objects with destructors); false
// when libpng jumped out of it.
template <typename Body> bool PngGuarded(png_structp png, Body body) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    body();
    return true;
}

// After PngGuarded gave false: rethrows the stream's exception when there was
// one, else returns libpng's reason.
std::string PngRethrow(const PngErrorState& state);
