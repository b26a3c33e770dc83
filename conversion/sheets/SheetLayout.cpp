#include "SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The shelves in one width: an image goes at the end of the current row,
// or starts a new row below when the row would grow past `width`.
SheetLayout shelvesOf(const std::vector<FrameSize>& sizes, const std::vector<std::size_t>& order,
                      std::uint64_t width, std::uint32_t padding) {
    SheetLayout layout;
    layout.places.resize(sizes.size());
    std::uint64_t x = padding, y = padding, rowHeight = 0;
    for (std::size_t i : order) {
        const FrameSize& size = sizes[i];
        if (rowHeight > 0 && x + size.width + padding > width) {
            y += rowHeight + padding;
            x = padding;
            rowHeight = 0;
        }
        layout.places[i] = {x, y};
        x += size.width + padding;
        rowHeight = std::max<std::uint64_t>(rowHeight, size.height);
        layout.width = std::max(layout.width, x);
    }
    layout.height = y + rowHeight + padding;
    return layout;
}

bool smallerOrSquarer(const SheetLayout& a, const SheetLayout& b) {
    const std::uint64_t areaA = a.width * a.height, areaB = b.width * b.height;
    if (areaA != areaB)
        return areaA < areaB;
    auto skew = [](const SheetLayout& s) {
        return std::max(s.width, s.height) - std::min(s.width, s.height);
    };
    return skew(a) < skew(b);
}

} // namespace

SheetLayout PlaceOnShelves(const std::vector<FrameSize>& sizes, std::uint32_t padding) {
    if (sizes.empty())
        return {};
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sizes[a].height > sizes[b].height;
    });
    // Every image with its padding on two sides: the square of that area is
    // where near-square sheets lie; widths from well below to well above it
    // are tried, as the rows' ragged ends make any one width a gamble.
    std::uint64_t area = 0, widest = 0;
    for (const FrameSize& size : sizes) {
        area += (std::uint64_t(size.width) + padding) * (std::uint64_t(size.height) + padding);
        widest = std::max<std::uint64_t>(widest, size.width);
    }
    const double side = std::sqrt(double(area));
    const std::uint64_t narrowest = widest + 2 * std::uint64_t(padding);
    SheetLayout best;
    for (int step = 0; step <= 40; ++step) {
        const double factor = 0.7 + step * 0.025; // 0.7 .. 1.7 times the side
        const std::uint64_t width =
            std::max(narrowest, std::uint64_t(std::llround(side * factor)) + padding);
        SheetLayout tried = shelvesOf(sizes, order, width, padding);
        if (best.places.empty() || smallerOrSquarer(tried, best))
            best = std::move(tried);
    }
    return best;
}

SheetLayout PlaceInGrid(const std::vector<FrameSize>& sizes, std::uint32_t columns,
                        std::uint32_t padding) {
    SheetLayout layout;
    if (sizes.empty() || columns == 0)
        return layout;
    std::uint64_t cellWidth = 0, cellHeight = 0;
    for (const FrameSize& size : sizes) {
        cellWidth = std::max<std::uint64_t>(cellWidth, size.width);
        cellHeight = std::max<std::uint64_t>(cellHeight, size.height);
    }
    const std::uint64_t rows = (sizes.size() + columns - 1) / columns;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        layout.places.push_back({padding + (i % columns) * (cellWidth + padding),
                                 padding + (i / columns) * (cellHeight + padding)});
    layout.width = padding + columns * (cellWidth + padding);
    layout.height = padding + rows * (cellHeight + padding);
    return layout;
}
