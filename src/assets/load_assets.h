// The asset stage of start-up: every scene, texture, display list, fixed picture and the
// timing script, loaded from the data archive in a fixed order behind the loading bar.
#pragma once

void loadAssets();
