// The transitions at the scene changes: a veil of mist or a flash of light over the last beat
// before each cut, clearing over the first beat after it, while the music leaves its bass gap and
// crashes on the cut.
#pragma once

#include <string>

// The two pictures the transitions draw, copies of full-frame pictures (no picture slots of their
// own): the dark the show comes out of, blended, and the kick's warm glow, added. Drawn together
// at one strength they mix the frame towards a warm mist; the glow alone is a flash.
inline constexpr int cutDarkPicture = 30, cutLightPicture = 31;
inline constexpr int cutDarkSource = 21, cutLightSource = 18;

// Their creation lines (after picture 29's) and their places, for the script's picture list.
std::string cutVeilCreation();
std::string cutVeilPlaces();
// Their moves at every scene change but the first; written last, so they lie over everything.
std::string cutTransitions();
