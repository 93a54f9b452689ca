// The stripes the comet's picture is painted along. Scene 11 scrolls the comet's texture by
// (1/12, 1/13) of its width a second; a picture that depends on texture coordinates (s, t) only
// through 12 s - 13 t (its shade) and 13 s + 12 t (the phase of ripples painted along it) keeps
// every shade where the mesh puts it as it scrolls, and only the ripples move.
#pragma once

constexpr int cometStripes[2] = {12, 13}; // across, along
// The shades the mesh uses lie below this; above it the picture turns back to white, so that
// it runs on smoothly where the shade wraps round.
constexpr float cometShadeTop = 0.85f;
// Up to this fraction of cometShadeTop the picture is the comet's sky: its backdrop and the
// comet's outline take that shade.
constexpr float cometBackdrop = 0.2f;
