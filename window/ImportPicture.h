#pragma once
// A picture edited in an image editor (BMP or PNG) brought back as a BPX
// image, by bpxconv's rules for -t bpx and with the palette in effect: the
// user picks the picture, answers for colours the palette lacks and for
// transparent pixels, then names the BPX file, which is written whole or not
// at all.

#include <cstdint>
#include <string>
#include <vector>

// The dialogs' filters and the file types they offer first.
inline constexpr const char* ImportPictureFilter =
    "Изображения (*.bmp *.png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|PNG (*.png)|*.png";
inline constexpr const char* ImportedImageFilter = "BPX Images (*.bpx)|*.bpx";

// Asks for the picture, converts it and asks where to save the BPX image,
// offering `folder`. The path written, or empty when the user cancelled at
// some step (nothing written then). A picture that cannot be converted
// raises an Exception "<picture>: <bpxconv's reason>", nothing written; so
// do the errors of the BPX file's writing.
std::string ImportPicture(const std::string& folder);

// Asks whether colours the palette lacks (`count`, shown by the first few
// `examples`) go to the nearest palette colours; false: cancel.
bool AskToMapMissingColours(std::uint64_t count, const std::vector<std::string>& examples);

// "3 цветов нет в палитре": the count, then the word in its case.
std::string MissingColoursText(std::uint64_t count);
