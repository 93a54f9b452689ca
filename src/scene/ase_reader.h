// ASE scene reader: reads one scene file in the ASE text format (the ".bla" members of the data
// archive) into a freshly constructed Scene.
//
// A single pass over the lines: each line (read into a 400-byte buffer, so a longer line arrives
// in pieces of at most 399 characters, each handled as a line of its own) is stripped of leading
// tabs and blanks and tested against a fixed list of keywords in a fixed order; each keyword that
// begins the line runs its action with values read by a scanf-style format. Values a format does
// not reach keep what the previous line left in them. At the end every position is scaled so that
// the largest mesh vertex, shape vertex or light coordinate becomes 1, and a scene without camera
// gets a default one looking down from (0, 0.01, 0).
//
// Every index and count in the file is checked: records beyond the scene's capacities are dropped
// (500 objects, 3 shapes, 10 cameras, 10 lights), lines naming a vertex, texture vertex, material
// or face that does not exist are passed over, and announced counts only bound how far arrays may
// grow as entries really arrive.
//
// Writes: the scene, and listCounter (each object read takes the next display-list name).
// Main thread only (listCounter is shared by all scenes).
#pragma once

#include "scene/scene.h"

#include <cstddef>
#include <cstdio>

// Reads an open text stream to its end into scene. Returns maxCoord, the largest absolute
// coordinate the normalisation divided by (0 when there was none; positions are then unscaled).
float readAseScene(Scene& scene, FILE* file);
// The same over bytes in memory.
float readAseSceneFromMemory(Scene& scene, const char* data, size_t size);

// Opens fileName and reads it into scene; returns 1. A file that cannot be opened shows
// "DAS ASE FILE IS NICH DA DU DEPP!" and ends the process with exit code 1.
int loadAseScene(Scene& scene, const char* fileName);
