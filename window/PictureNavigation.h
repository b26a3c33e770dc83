#pragma once
// Stepping through the image list from the picture area: Page Down and
// Page Up open the next and the previous image of the list, Home and End the
// first and the last; Enter in the list opens its selection.

#include <optional>

enum class TPictureStep { Next, Previous, First, Last };

// The row of the image list that a step opens, from the selected row
// `current` (-1: none) of a list of `count` rows. None without a selection,
// and none when the step leads nowhere new (Page Down on the last row, Home
// on the first): the picture on show stays as it is, zoom and all.
std::optional<int> RowAfterStep(TPictureStep step, int current, int count);
