// The tunnel's bands of colour, shared by its mesh (scenes.cpp) and its texture (pictures.cpp).
//
// The tube's texture runs once along tunnelBandsPerTile bands: u counts bands over that many,
// so the colours can change along the tube, stretch by stretch, while each band keeps its own
// rise and fall of light. Where the eye is at each moment (and so which bands fill the frame):
//   120-128 s  drifts over bands 1.5 to 10.5 (from the hop's colours into warm ones)
//   128-132 s  creeps over bands 11 to 12.3 (dusk, turning back towards the amber at its end)
//   132-134.8  races back over bands 0.5 to 7, then stands near 6.5
//   134.8-137.2 races over bands 9 to 13.7 (through dusk into the fire)
//   137.55-139.7 races over bands 14 to 17.3 (the fire, and back to the hop's colours)
//   139.7-142.7 stands at bands 17.3 to 18.5
//   from 142.7 hops over bands 0.5 to 2.5 again and again
// so bands 17 to 32 (the same as 0 to 2.5 once the tile repeats) have the hop's colours.
#pragma once

constexpr int tunnelBandsPerTile = 32;
