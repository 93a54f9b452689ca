#include "timing/star_field.h"

#include "assets/texture_bounds.h"
#include "assets/textures.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>


void seedStarField(StarField& field, unsigned seed)
{
    seedShowRandom(showRandom, seed);
    birthStarField(field);
}

void birthStarField(StarField& field)
{
    field.stars.assign(starFieldSize, Star{});
    // The first births are at time 0, whenever they happen.
    for (Star& star : field.stars) respawnStar(star, 0.0f);
}

// One sideways speed: 1..89 three-hundredths of a unit per second (0 becomes a tiny speed),
// with a random sign.
static float randomSideSpeed()
{
    const int k = nextShowRandom(showRandom) % 90;
    float v = (k == 0 ? 0.0001f : float(k)) * 0.0033333334f;
    const int sign = nextShowRandom(showRandom) % 4;
    if (sign == 2 || sign == 3) v = -v;
    return v;
}

void respawnStar(Star& star, float now)
{
    star.birthTime = now;
    star.vx = randomSideSpeed();
    star.vy = randomSideSpeed();
    const int m = nextShowRandom(showRandom) % 25;
    const int n = nextShowRandom(showRandom) % 90;
    star.startZ = float(n) / float(m + 1) - 5.0f;
    star.x = star.y = star.z = 0.0f;
}

void updateStar(Star& star, float age, bool respawn, float now)
{
    star.z = age * starDepthSpeed + star.startZ;
    star.x = star.vx * starSpeed * age;
    star.y = star.vy * starSpeed * age;
    if (respawn && (star.z > starNearestDepth || star.x > starBoxHalfWidth || star.x < -starBoxHalfWidth ||
                    star.y > starBoxHalfWidth || star.y < -starBoxHalfWidth))
        respawnStar(star, now);
}

void drawCenteredQuad(float s, float w)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-s - w, s, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(s + w, s, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(s + w, -s, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-s - w, -s, 0.0f);
    glEnd();
}

void drawCenteredQuadPart(float s, float w, const TexRect& r)
{
    if (!beginTrimmedQuad(r, -s - w, -s, s + w, s)) return;
    drawCenteredQuad(s, w);
    endTrimmedQuad();
}

void drawStar(const Star& star)
{
    glTranslatef(star.x, star.y, star.z);
    // Full opacity at depth -4 and beyond (GL clamps), fading to nothing at the eye.
    const float alpha = -star.z * 0.25f;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBindTexture(GL_TEXTURE_2D, TextureTable[starTextureSlot]);
    // Drawn additively: a near star, larger than a third of the view, is drawn only where its
    // picture is bright enough to add anything at this opacity. Farther stars are small and drawn
    // whole, so that GL can batch them (a scissor box for each would keep it from doing so).
    if (drawingUnseen) {
        // no quad
    } else if (star.z > -starTrimDepth)
        drawCenteredQuadPart(starHalfSize, 0.0f, additiveRect(starTextureSlot, alpha));
    else
        drawCenteredQuad(starHalfSize, 0.0f);
    glTranslatef(-star.x, -star.y, -star.z);
}

void sortStarsByDepth(StarField& field, int lo, int hi)
{
    // Hoare partition around the middle key; equal keys stop both scans and are swapped, which
    // keeps the scans inside lo..hi whatever the keys.
    while (lo < hi) {
        const float pivot = field.depthKey[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (field.depthKey[i] < pivot) ++i;
            while (field.depthKey[j] > pivot) --j;
            if (i <= j) {
                std::swap(field.depthKey[i], field.depthKey[j]);
                std::swap(field.order[i], field.order[j]);
                ++i;
                --j;
            }
        }
        sortStarsByDepth(field, lo, j);
        lo = i;
    }
}

static int usableStars(const StarField& field)
{
    return std::clamp(field.count, 0, std::min(int(field.stars.size()), starSortCapacity));
}

void drawStarFieldAt(StarField& field, bool respawn, float now)
{
    if (field.stars.empty()) birthStarField(field);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    const int n = usableStars(field);
    // Sorted by the depths the previous frame left: farthest (most negative) first.
    for (int i = 0; i < n; ++i) {
        field.order[i] = i;
        field.depthKey[i] = field.stars[size_t(i)].z;
    }
    sortStarsByDepth(field, 0, n - 1);
    for (int i = 0; i < n; ++i) {
        Star& star = field.stars[size_t(field.order[i])];
        updateStar(star, now - star.birthTime, respawn, now);
        drawStar(star);
    }
    glEnable(GL_DEPTH_TEST);
}

