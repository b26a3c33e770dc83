#pragma once
// The bytes of a picture on display, to compare with fixtures.

#include "Bitmap.h"
#include "BpxFixtures.h"

// The colour table, 4 bytes an entry as in a BMP file.
Bytes colourTableOf(const TBitmap& bitmap);
// The pixel indices, top row first, without the row padding.
Bytes pixelsOf(const TBitmap& bitmap);
