#include "shell/show_window.h"
#include "support/gl_test.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

// A box shown during the frame loop takes the keyboard, and with it the key-ups of keys the
// user let go meanwhile: after the box no key may stay held down.
TEST(WindowEvents, KeysHeldWhenABoxOpensAreLetGoAfterIt)
{
    ASSERT_TRUE(useTestContext(64, 64)); // off-screen video, so the box gets a real window
    std::fill(std::begin(keys), std::end(keys), false);
    keys['R'] = keys['C'] = keys[27] = true;
    // A pending quit closes the box at once, as when the session ends while it is up.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_EQ(platformShowMessageBox("qv2ooo", "body not found", false), 1);

    bool quitSeen = false;
    PlatformEvent event;
    while (platformPollEvent(&event)) quitSeen = !handleWindowEvent(event) || quitSeen;
    EXPECT_TRUE(quitSeen) << "the quit request is passed on to the show";
    EXPECT_EQ(std::count(std::begin(keys), std::end(keys), true), 0);
}
