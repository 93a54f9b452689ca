// Supersampled capture: the show is drawn at N times the capture's size in each direction and
// every frame read back is scaled down by averaging each N x N block of pixels (an area filter),
// so a video has smooth edges and no staircases. Integer arithmetic only: the same frames always
// give the same pixels, and at N = 1 the frame read back is passed on unchanged.
#pragma once

#include <vector>

constexpr int maxSupersample = 4;

// The factor for the capture (1 to maxSupersample; other values are taken as 1).
void setSupersample(int factor);
int supersampleFactor();

// The back buffer of the drawn frame (N x width by N x height), scaled down to width x height,
// as RGB rows, top row first.
std::vector<unsigned char> readSupersampledFrame(int width, int height);

// Averages each factor x factor block of an RGB picture of (width x factor) by (height x
// factor) pixels, rounding to the nearest level: a width x height picture.
std::vector<unsigned char> downscaleArea(const std::vector<unsigned char>& big, int width, int height, int factor);
