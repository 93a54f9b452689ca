// The GL state a frame of the show leaves for the next one: the recipes rely on what earlier
// frames set (the current colour that modulates a layer, the projection the tunnel installs,
// the blend and depth functions, fog, the light's place). recordGlState reads every part of it
// the recipes, layers, meshes and the picture overlay set; applyGlState sets it all back, so a
// checkpoint of the show can continue where the frames before it left GL.
//
// GL context current, main thread only.
#pragma once

#include <vector>

struct GlStateRecord {
    int matrixMode = 0;
    float projection[16] = {}, modelview[16] = {}, texture[16] = {};
    float colour[4] = {};
    std::vector<unsigned char> enabled; // one per entry of the capability list, in its order
    int blendSource = 0, blendDestination = 0;
    int depthFunction = 0;
    bool depthWrites = true;
    float fogColour[4] = {}, fogStart = 0, fogEnd = 0, fogDensity = 0;
    int fogMode = 0;
    float lightPosition[4] = {}; // GL_LIGHT1, in eye coordinates as GL keeps it
    float clearColour[4] = {};
    int boundTexture = 0;
    int scissor[4] = {};
};

GlStateRecord recordGlState();
void applyGlState(const GlStateRecord& state);
