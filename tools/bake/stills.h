// Preview stills of the baked scenes (see stills.cpp). Main thread; needs SDL's off-screen or a
// real video driver for its GL context.
#pragma once

#include <string>

// Renders the stills from the members in membersDir into outDir; false when GL or a file fails.
bool renderStills(const std::string& membersDir, const std::string& outDir);
