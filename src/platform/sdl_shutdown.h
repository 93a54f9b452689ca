// The SDL layer's part of ending the process: every part of the layer that starts something of
// SDL's (video, the sound device) registers it with exitProcess first.
#pragma once

// Registers, once, a shutdown that closes the sound device and shuts SDL down.
void registerSdlShutdown();
