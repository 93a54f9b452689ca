// A model file read by assimp, turned into the scene the ASE writer writes: every triangle mesh
// an object named after its node (world transform applied, axes and scale converted), the
// materials' diffuse colours, first diffuse textures and tiling, point lights, cameras, and the
// camera paths sampled from animated nodes. What the show's scenes cannot hold is listed as a
// warning, never dropped silently.
#pragma once

#include "ase.h"

#include <string>
#include <utility>
#include <vector>

struct ImportOptions {
    float scale = 1.0f;
    int upAxis = 0;  // 0: from the file (Y unless it says Z), 1: Y up, 2: Z up
    std::vector<std::pair<std::string, std::string>> renames; // object NEW = OLD
    std::vector<std::pair<int, std::string>> paths;           // shape N = NODE or NODE.target
    float pathRate = 10.0f;                                   // points a second
    float focus = 1.0f;                                       // target distance, model units
    std::string textureStem;                                  // names textures that have none
};

// A texture a material names, to be written beside the scene file as memberName.
struct ImportedTexture {
    std::string memberName;
    std::string sourcePath;                // a file next to the model; empty when embedded
    std::vector<unsigned char> compressed; // an embedded file (PNG, JPEG, ...)
    int width = 0, height = 0;             // an embedded uncompressed picture, RGBA rows
    std::vector<unsigned char> rgba;
};

struct ModelImport {
    AseScene scene;
    std::vector<std::string> warnings;
    std::vector<ImportedTexture> textures;
};

// False with assimp's message when it refuses the file, or with the reason for an option that
// does not fit the model (an unknown node, a path with a gap).
bool importModel(const std::string& path, const ImportOptions& options, ModelImport& result, std::string& error);

// The names of objects, cameras, lights and animations (with the nodes they move) as import
// would see them, one per line.
bool listModel(const std::string& path, std::string& listing, std::string& error);

// A name as the show's reader keeps it: no blanks or quotes, at most 39 bytes.
std::string sceneName(const std::string& name, size_t limit = 39);
