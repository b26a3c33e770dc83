#pragma once
// Long work in the window shows its progress only once it has lasted this
// long, so that quick work never flashes a dialog or a bar.

constexpr int ProgressDelayMs = 500;
