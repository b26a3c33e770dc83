/*
 * Carries libpng's errors back to C++: PngOnError stores the reason and jumps to the running
 * PngGuarded, and PngRethrow afterwards throws the stream's exception or returns that reason.
 */
#include "PngCall.h"

#include <cstdio>

void PngOnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    // The first reason is kept; a later one does not overwrite it.
    if (state && state->message[0] == '\0')
        std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void PngOnWarning(png_structp, png_const_charp) {
    // Warnings are about chunks we do not use; the picture stays readable.
}

void PngFail(png_structp png, const char* message) {
    png_error(png, message);
}

std::string PngRethrow(const PngErrorState& state) {
    if (state.streamError)
        std::rethrow_exception(state.streamError);
    return state.message;
}
