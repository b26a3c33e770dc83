#pragma once
// A list of palette indices as people write it: single indices and ranges
// separated by commas, "1-223" or "16-31,48-255".

#include "ColourMapping.h"

#include <optional>
#include <string>

// The indices of the list; none when it is empty, has a reversed range
// ("9-3"), an index above 255, or anything but digits, '-' and ','. Blanks
// around the parts are allowed.
std::optional<AllowedIndices> ParseIndexList(const std::string& text);

// The shortest list of the indices in ranges, "0-255", "1-223,240"; empty
// when there are none.
std::string IndexListText(const AllowedIndices& indices);
