/*
 * Paints a frame red and its upper half blue, then reads a pixel near either end, showing that
 * pixelAt counts rows from the top although OpenGL itself counts them from the bottom.
 */
#include "support/gl_test.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(Offscreen, ClearsAndReadsBackTopLeftOrigin)
{
    ASSERT_TRUE(useTestContext(64, 48));
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS); // top half of the frame in blue
    glVertex2f(-1, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    Rgb top = pixelAt(32, 2);
    Rgb bottom = pixelAt(32, 45);
    EXPECT_EQ(top.b, 255);
    EXPECT_EQ(bottom.r, 255);
    EXPECT_EQ(bottom.b, 0);
}
