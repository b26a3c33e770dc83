#pragma once
// Saving the picture on display: as the 8-bit BMP file its bitmap writes, or
// as the indexed PNG that bpxconv -t png makes of the same image and palette.

#include <string>

class TBitmap;

// The save dialog's file types, in order; the first is chosen when it opens.
inline constexpr const char* SavePictureFilter = "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png";
inline constexpr int BmpFileType = 1; // 1-based, as the dialog counts them
inline constexpr int PngFileType = 2;

enum class SavedFormat { Bmp, Png };

// The format of the name's extension when it is ".bmp" or ".png" (in any
// letter case); otherwise that of the file type chosen in the dialog.
SavedFormat SavedFormatFor(const std::string& fileName, int fileType);

// Writes the picture into the file in that format as TReplacingFileStream
// does: an older file of that name stays intact when the new one cannot be
// written whole. EFCreateError / EWriteError naming the file. The picture
// must not be empty.
void SavePicture(const TBitmap& picture, const std::string& fileName, SavedFormat format);
