/*
 * Checks how a field of stars is born, moves, is sorted by depth and is drawn. The tests fill a
 * StarField with seedStarField and then overwrite single stars or keys, so the seeding has to come
 * first. Times are passed in as arguments, which lets a test pick its moments and work out the
 * expected position by hand. starSpeed is a global, and the tests that change it put it back. The
 * drawing tests call starScene before they draw and read pixels.
 */
#include "timing/star_field.h"

#include "assets/textures.h"
#include "support/gl_test.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>

TEST(StarField, BirthsStayInTheirRanges)
{
    StarField field;
    seedStarField(field, 1234u);
    ASSERT_EQ(field.count, 90);
    ASSERT_EQ(field.stars.size(), 90u);
    for (int i = 0; i < 2000; ++i) {
        Star star;
        respawnStar(star, 7.5f);
        EXPECT_EQ(star.birthTime, 7.5f);
        EXPECT_GE(star.startZ, -5.0f);
        EXPECT_LE(star.startZ, 84.0f);
        EXPECT_LE(std::fabs(star.vx), 89.0f / 300.0f + 1e-6f);
        EXPECT_GT(std::fabs(star.vx), 0.0f); // a 0 draw becomes a tiny speed
        EXPECT_GT(std::fabs(star.vy), 0.0f);
        EXPECT_EQ(star.x, 0.0f);
        EXPECT_EQ(star.z, 0.0f);
    }
    for (const Star& star : field.stars) EXPECT_EQ(star.birthTime, 0.0f);
    // 2000 respawns lie between the two seedings, so equal depths show that the seed alone decides
    // the field.
    StarField again;
    seedStarField(again, 1234u);
    for (int i = 0; i < 90; ++i) EXPECT_EQ(again.stars[size_t(i)].startZ, field.stars[size_t(i)].startZ);
}

TEST(StarField, UpdatePlacesTheStarByItsAge)
{
    // x is vx * speed * age and z is startZ + age / 2, so the speed stretches the sideways path
    // but not the approach. With vx = 0.15, speed 1.3 and age 2, x is 0.39 and z is -5 + 1 = -4.
    // In the last row x = 0.15 * 17 = 2.55 passes the limit of 2.5 while z is still -11.5.
    struct Case {
        float speed, age, startZ;
        bool respawn;
        float x, z;
        bool reborn;
    } cases[] = {
        {1.0f, 2.0f, -5.0f, true, 0.3f, -4.0f, false},
        {1.3f, 2.0f, -5.0f, true, 0.39f, -4.0f, false},
        {1.0f, 9.0f, -5.0f, true, 1.35f, -0.5f, false}, // at -0.5: not yet nearer
        {1.0f, 9.01f, -5.0f, true, 0.0f, 0.0f, true},   // just past: reborn at the eye
        {1.0f, 9.01f, -5.0f, false, 1.3515f, -0.495f, false},
        {1.0f, 17.0f, -20.0f, true, 0.0f, 0.0f, true},  // x = 2.55 left the box
    };
    const float saved = starSpeed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        starSpeed = c.speed;
        Star star;
        star.vx = 45 * 0.0033333334f;
        star.vy = -0.01f;
        star.startZ = c.startZ;
        // A birth at 100 instead of 0 keeps age and time apart: the age places the star, the time
        // is stored on a rebirth.
        star.birthTime = 100.0f;
        updateStar(star, c.age, c.respawn, 100.0f + c.age);
        EXPECT_NEAR(star.x, c.x, 1e-5f);
        EXPECT_NEAR(star.z, c.z, 1e-5f);
        EXPECT_EQ(star.birthTime, c.reborn ? 100.0f + c.age : 100.0f);
    }
    starSpeed = saved;
}

TEST(StarField, SortOrdersByDepthWithEqualKeys)
{
    std::mt19937 random(5);
    std::vector<std::vector<float>> keyTables = {
        {}, {3}, {2, 2}, {1, 1, 1, 1, 1}, {5, 4, 3, 2, 1}, {1, 2, 3}, {-1, 0, -1, 0, -1, 0, 2, -1}};
    std::vector<float> many(90);
    for (float& k : many) k = float(int(random() % 7)) - 3.0f; // many equal keys
    keyTables.push_back(many);
    for (const std::vector<float>& table : keyTables) {
        StarField field;
    seedStarField(field, 1u);
        const int n = int(table.size());
        for (int i = 0; i < n; ++i) {
            field.order[i] = i;
            field.depthKey[i] = table[size_t(i)];
        }
        // Both bounds are inclusive, so the empty table arrives as 0 and -1 and must be left
        // alone.
        sortStarsByDepth(field, 0, n - 1);
        EXPECT_TRUE(std::is_sorted(field.depthKey, field.depthKey + n));
        std::vector<int> seen(field.order, field.order + n);
        // Key and star number have to move together: the key now at i must be the one that star
        // order[i] started with. The order among equal keys is left open.
        for (int i = 0; i < n; ++i) EXPECT_EQ(field.depthKey[i], table[size_t(field.order[i])]);
        std::sort(seen.begin(), seen.end());
        std::vector<int> all(static_cast<size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(seen, all); // every star exactly once
    }
}

namespace {

constexpr int W = 200, H = 200;

// The star sprite in slot 34: plain white, or a soft round glow like the show's picture.
void starScene(bool glow = false)
{
    ASSERT_TRUE(useTestContext(W, H));
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Image* sprite = allocImage(64, 64, 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32.0f;
            // Brightness falls with the square of 1 - r, giving 63 at r = 0.5. The clamp comes
            // before the squaring because a corner's -0.39 would otherwise square to a visible 39.
            const int v = glow ? int(255.0f * std::max(0.0f, 1.0f - r) * std::max(0.0f, 1.0f - r)) : 255;
            unsigned char* p = sprite->pixels + (y * 64 + x) * 4;
            p[0] = p[1] = p[2] = (unsigned char)v;
            p[3] = 255;
        }
    uploadTexture(starTextureSlot, sprite);
    freeImage(sprite);
}

// First and last lit column of row y.
std::pair<int, int> litSpan(int y)
{
    // -1 in both means that the row is dark. Values up to 20 count as dark, and gaps inside the
    // span go unnoticed.
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x)
        if (pixelAt(x, y).r > 20) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

TEST(StarField, TheExampleStarIsDrawnAtX03And039)
{
    const float saved = starSpeed;
    for (float speed : {1.0f, 1.3f}) {
        starScene();
        starSpeed = speed;
        StarField field;
    seedStarField(field, 3u);
        field.count = 1;
        Star& star = field.stars[0];
        star.vx = 45 * 0.0033333334f;
        star.vy = 0.0001f * 0.0033333334f;
        star.startZ = -3.0f;
        star.birthTime = 10.0f;
        drawStarFieldAt(field, true, 12.0f); // age 2: at (0.3 x speed, 0, -2), opacity 0.5
        std::printf("frame: %s\n", saveFrame(speed == 1.0f ? "stars_example" : "stars_example_fast", W, H));
        // Half the visible width at depth 2 is 0.828. At speed 1 the centre is at (0.3 / 0.828 +
        // 1) * 100 = 136 and the half width 0.4 covers 48 pixels, so columns 88 to 184 are lit. At
        // speed 1.3 the right edge is at 195, still inside the 200 columns.
        const float halfView = 2.0f * std::tan(22.5f * 3.14159265f / 180.0f); // at depth 2
        const float centre = (0.3f * speed / halfView + 1.0f) * 0.5f * W;
        const float half = 0.4f / halfView * 0.5f * W;
        const std::pair<int, int> span = litSpan(H / 2);
        EXPECT_NEAR(span.first, centre - half, 1.5f);
        EXPECT_NEAR(span.second, centre + half, 1.5f);
        EXPECT_NEAR(pixelAt(int(centre), H / 2).r, 128, 2);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    starSpeed = saved;
}

TEST(StarField, RespawnKeepsEveryDrawnStarInsideTheBox)
{
    starScene(true);
    StarField field;
    seedStarField(field, 11u);
    int reborn = 0;
    for (float now = 0.0f; now < 40.0f; now += 0.1f) {
        if (now > 39.85f) glClear(GL_COLOR_BUFFER_BIT); // keep the last frame to look at
        drawStarFieldAt(field, true, now);
        for (const Star& s : field.stars) {
            // A star reborn in this frame sits exactly at the origin and carries this very time,
            // so exact comparison is right here.
            const bool atEye = s.x == 0.0f && s.y == 0.0f && s.z == 0.0f && s.birthTime == now;
            reborn += atEye;
            EXPECT_TRUE(atEye || (std::fabs(s.x) <= 2.5f && std::fabs(s.y) <= 2.5f && s.z <= -0.5f))
                << "star at " << s.x << "," << s.y << "," << s.z << " time " << now;
        }
    }
    // More rebirths than stars means that at least one star has been through two of them.
    EXPECT_GT(reborn, 90);
    std::printf("frame: %s\n", saveFrame("stars_field", W, H));
    // Without respawn every star passes the viewer and none is reborn.
    for (Star& s : field.stars) s.birthTime = 40.0f;
    // The last pass is at 295 s, age 255, which adds 127.5 to z: even a start at -5 ends at 122.5.
    for (float now = 40.0f; now < 300.0f; now += 5.0f) drawStarFieldAt(field, false, now);
    for (const Star& s : field.stars) {
        EXPECT_GT(s.z, 0.0f);
        EXPECT_EQ(s.birthTime, 40.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    drawStarFieldAt(field, false, 300.0f);
    EXPECT_EQ(litSpan(H / 2).first, -1); // all behind the eye: nothing shows
}
