/*
 * Computes the target row for a step, then lets one shared check reject targets outside the list
 * or equal to the start.
 */
#include "PictureNavigation.h"

std::optional<int> RowAfterStep(TPictureStep step, int current, int count) {
    // An empty list stops here too: with `count` 0 no `current` passes, so Last cannot yield -1.
    if (current < 0 || current >= count)
        return std::nullopt;
    int row = current;
    switch (step) {
    case TPictureStep::Next:
        row = current + 1;
        break;
    case TPictureStep::Previous:
        row = current - 1;
        break;
    case TPictureStep::First:
        row = 0;
        break;
    case TPictureStep::Last:
        row = count - 1;
        break;
    }
    if (row == current || row < 0 || row >= count)
        return std::nullopt;
    return row;
}
