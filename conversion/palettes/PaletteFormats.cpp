/*
 * Lets the signature choose the parser, whose answer is final: a broken JASC-PAL file is not tried
 * as RIFF.
 */
#include "PaletteFormats.h"

#include "JascPalette.h"
#include "RiffPalette.h"

// A parser limit above the shared one would admit sizes that LoadPalette already treats as raw.
static_assert(MaxJascPaletteBytes <= MaxSignedPaletteBytes &&
              MaxRiffPaletteBytes <= MaxSignedPaletteBytes);

bool BeginsLikeSignedPalette(std::span<const std::uint8_t> head) {
    return BeginsLikeJascPalette(head) || BeginsLikeRiffPalette(head);
}

std::optional<PaletteColours> ParseSignedPalette(std::span<const std::uint8_t> bytes) {
    if (BeginsLikeJascPalette(bytes))
        return ParseJascPalette(bytes);
    if (BeginsLikeRiffPalette(bytes))
        return ParseRiffPalette(bytes);
    return std::nullopt;
}
