// Where the picture overlay puts a picture: its tiles at depth -1 under a 45 degree perspective.
// Plain arithmetic, shared by the overlay, the rehearsal's hover and the script check.
// Units: eye-space units at depth -1.
#pragma once

#include <cmath>

// Half the height of the view at depth -1 (tan 22.5 degrees); the half width is this times the
// aspect ratio.
inline const double overlayHalfHeight = std::tan(22.5 * M_PI / 180.0);

// Where a picture's tiles lie, before its turn and blur.
struct PictureExtent {
    float left = 0, bottom = 0, right = 0, top = 0;
};

// Tile (col, row) is centred at x + 2 col size, y + 2 row size, and reaches size around it.
inline PictureExtent tilesExtent(float x, float y, float size, int tilesX, int tilesY)
{
    return {x - size, y - size, x + size * float(2 * tilesX - 1), y + size * float(2 * tilesY - 1)};
}
