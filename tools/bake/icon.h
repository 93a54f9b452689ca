// The program's icon for the desktop menu: the show's logo (the baked "logo.jpg" with its mask
// "logomask.jpg"), unsqueezed to its seen proportions, set on a rounded dusk-plum square with a
// transparent surround, as a PNG of size x size pixels. The same program gives the same bytes.
#pragma once

#include <vector>

inline constexpr int minIconSize = 16, maxIconSize = 1024;

// Fills png; false (with a message on standard error) when the pictures cannot be baked or
// decoded, or size is outside minIconSize..maxIconSize.
bool bakeIcon(int size, std::vector<unsigned char>& png);
