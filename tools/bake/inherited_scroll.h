// A scene's first frame is drawn with the texture scroll the scene before leaves in force, since
// some recipes set a scroll only after drawing with it; every later frame has the scene's own.
// The textures those first frames show repeat by these counts, and their objects are mapped onto
// one repeat, so the inherited scroll is a whole number of repeats and the first frame shows the
// same picture as the next.
#pragma once

// The dome (104 s) draws its mist with the u scroll 0 the scenes before leave, where later frames
// have its own of the frame before, 1/12 a turn a second: 2/3 of a turn at 104 s.
constexpr int domeMistRepeats = 3;

// The grove (168 s) draws its stars, and its trunks' v, with the scroll of the comet's glowing
// layer, -1/11 and -1/10 a turn a second: 8/11 and 1/5 of a turn at 168 s; later frames have
// none for the stars and none in v for the trunks.
constexpr int groveStarCellsU = 11, groveStarCellsV = 5;
