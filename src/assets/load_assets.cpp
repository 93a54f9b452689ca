#include "assets/load_assets.h"

void loadAssets() {}
