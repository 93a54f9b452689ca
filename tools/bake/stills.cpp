// rovoza-bake --stills MEMBERS OUTDIR: a look at the baked scenes before the show can play them.
//
// Renders one or two stills per scene number into OUTDIR/still-<scene>-<seconds>.png with an
// off-screen GL context, following each scene's composition closely enough to judge framing,
// near planes, fog and the picture layers: the camera where its path puts it at that time, the
// objects textured as their materials say, glow sprites, full-screen and masked layers. It does
// not replace the show's own director (no star field, no picture overlay, no wobble effect).
#include "stills.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <turbojpeg.h>

#include "ase.h"
#include "platform/offscreen.h"

namespace fs = std::filesystem;

namespace {

// One size serves the context, the viewport, the projection's aspect, the readback and the PNG.
// The 4:3 shape is also built into layerQuad's corners, so another aspect needs new numbers there.
constexpr int width = 640, height = 480;

// What one run shares between its stills. The texture names belong to the GL context and mean
// nothing once it is closed.
struct Stills {
    fs::path members;
    std::map<std::string, GLuint> textures;
    std::vector<AseScene> scenes;
};

// Loads a picture on first use and returns the cached name afterwards. A file that is missing or
// does not decode gives 0, GL's default texture, so the still is drawn without that picture and
// the run goes on.
GLuint texture(Stills& s, const std::string& name)
{
    auto it = s.textures.find(name);
    if (it != s.textures.end()) return it->second;
    std::ifstream f(s.members / name, std::ios::binary);
    std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    GLuint id = 0;
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    if (tj && !jpeg.empty() && tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &cs) == 0) {
        // Three bytes per pixel in rows without padding, which is what pitch 0 asks of the
        // decoder: 256x256 takes 196608 bytes.
        std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
        // Bottom row first, as the show's decoder delivers pictures.
        if (tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), w, 0, h, TJPF_RGB, TJFLAG_BOTTOMUP) == 0) {
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        }
    }
    if (tj) tjDestroy(tj);
    // Failures are stored too, so a bad file is read once and not again for every object that uses
    // it.
    s.textures[name] = id;
    return id;
}

// An unknown file name quietly gives the first scene, so the list must not be empty. The reference
// points into s.scenes, which must not change while it is held.
const AseScene& scene(const Stills& s, const char* file)
{
    for (const AseScene& sc : s.scenes)
        if (sc.fileName == file) return sc;
    return s.scenes.front();
}

// A missing name is reported, but the scene's first object stands in and the still is drawn
// anyway; renderStills does not return false for it. The scene needs at least one object.
const AseObject& object(const AseScene& sc, const char* name)
{
    for (const AseObject& o : sc.objects)
        if (o.name == name) return o;
    std::fprintf(stderr, "stills: %s has no object %s\n", sc.fileName.c_str(), name);
    return sc.objects.front();
}

// Leaves the modelview matrix current, which the camera and drawing code expects. The 45 degree
// vertical angle is what makes layerQuad fill the frame.
void projection(float nearPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / height, nearPlane, 35.0);
    glMatrixMode(GL_MODELVIEW);
}

// Multiplies onto the current matrix, so callers load the identity first. A translation or
// rotation issued before it shifts or rolls the finished picture; one issued after it moves the
// scene.
void look(V3 eye, V3 target) { gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 1, 0); }

// A point on a closed path, with straight lines between its points. On a path of 10 points, index
// 9.25 lies a quarter of the way from point 9 back to point 0. The index must not be negative and
// the path must not be empty.
V3 pathPoint(const AseShape& sh, float index)
{
    size_t n = sh.points.size();
    size_t i = size_t(std::floor(index)) % n, j = (i + 1) % n;
    float f = index - std::floor(index);
    return sh.pivot + sh.points[i] + (sh.points[j] - sh.points[i]) * f;
}

// How one object is drawn; the defaults leave it unmoved, opaque as its material says, and in its
// own material. Callers fill the scroll values by position, so scrollU and scrollV must stay the
// first two fields.
struct Draw {
    float scrollU = 0, scrollV = 0, scale = 1, spin = 0;
    V3 axis{0, 1, 0};
    bool additive = false;
    const AseMaterial* material = nullptr;
};

void drawObject(Stills& s, const AseScene& sc, const AseObject& o, const Draw& d, const AseObject* morphTo = nullptr,
                float morph = 0)
{
    // An override replaces everything the material decides: picture, tiling and transparency.
    const AseMaterial& m = d.material ? *d.material : sc.materials[size_t(o.material)];
    float alpha = 1.0f - m.transparency;
    glPushMatrix();
    // Mesh vertices are relative to the pivot, so the object spins and scales about its own pivot
    // and is then moved to its place.
    glTranslatef(o.pivot.x, o.pivot.y, o.pivot.z);
    glRotatef(d.spin, d.axis.x, d.axis.y, d.axis.z);
    glEnable(GL_BLEND);
    // Additive drawing only brightens what is already there; otherwise the object covers it in
    // proportion to alpha.
    glBlendFunc(GL_SRC_ALPHA, d.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, m.bitmap.empty() ? 0 : texture(s, m.bitmap));
    glBegin(GL_TRIANGLES);
    for (size_t f = 0; f < o.mesh.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            V3 p = o.mesh.vertices[size_t(o.mesh.faces[f][size_t(k)])];
            // Pairs the two meshes by face and corner, not by vertex number, so the target needs
            // at least as many faces. A morph of 0.25 takes three quarters of this corner and one
            // quarter of the target's. Texture coordinates stay those of the first mesh.
            if (morphTo) p = p * (1 - morph) + morphTo->mesh.vertices[size_t(morphTo->mesh.faces[f][size_t(k)])] * morph;
            V3 t = o.mesh.texVertices[size_t(o.mesh.texFaces[f][size_t(k)])];
            glTexCoord2f(m.tileU * t.x + d.scrollU, m.tileV * t.y + d.scrollV);
            glVertex3f(p.x * d.scale, p.y * d.scale, p.z * d.scale);
        }
    glEnd();
    glDisable(GL_BLEND);
    glPopMatrix();
}

// Draws a camera-side glow at the first corner of each face except the first and last: 10 faces
// give 8 sprites, two or fewer give none. To sit on a model drawn by drawObject, it needs the same
// spin, axis and morph.
void glowSprites(Stills& s, const AseObject& o, const char* picture, float size, float alpha, float spin, V3 axis,
                 const AseObject* morphTo = nullptr, float morph = 0)
{
    glPushMatrix();
    glTranslatef(o.pivot.x, o.pivot.y, o.pivot.z);
    glRotatef(spin, axis.x, axis.y, axis.z);
    // With the depth test off, sprites on the far side shine through the model. The cleared depth
    // also means that nothing drawn earlier can hide what is drawn afterwards.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, alpha);
    glBindTexture(GL_TEXTURE_2D, texture(s, picture));
    for (size_t f = 1; f + 1 < o.mesh.faces.size(); ++f) {
        V3 p = o.mesh.vertices[size_t(o.mesh.faces[f][0])];
        if (morphTo) p = p * (1 - morph) + morphTo->mesh.vertices[size_t(morphTo->mesh.faces[f][0])] * morph;
        glPushMatrix();
        glTranslatef(p.x, p.y, p.z);
        // Undoes the spin for the quad alone: its centre travels round with the model while the
        // quad stays upright. The camera's own direction is not undone.
        glRotatef(-spin, axis.x, axis.y, axis.z);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1); glVertex3f(-size, size, 0);
        glTexCoord2f(1, 1); glVertex3f(size, size, 0);
        glTexCoord2f(1, 0); glVertex3f(size, -size, 0);
        glTexCoord2f(0, 0); glVertex3f(-size, -size, 0);
        glEnd();
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

// Fills the frame exactly at distance 1: half the height is tan(22.5 degrees) = 0.4142, and 4/3 of
// that is 0.5523. It replaces the modelview matrix, so a camera must be set again before drawing
// more objects.
void layerQuad(Stills& s, const char* picture)
{
    glLoadIdentity();
    glTranslatef(-0.5523f, -0.4142f, -1);
    glBindTexture(GL_TEXTURE_2D, texture(s, picture));
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex3f(0, 0, 0);
    glTexCoord2f(0, 1); glVertex3f(0, 0.8284f, 0);
    glTexCoord2f(1, 1); glVertex3f(1.1046f, 0.8284f, 0);
    glTexCoord2f(1, 0); glVertex3f(1.1046f, 0, 0);
    glEnd();
}

// Multiplying darkens the frame by the picture: 0.6 grey under a 0.5 pixel gives 0.3. Without it
// the picture replaces the frame. Turning the depth test off also stops depth writes, so objects
// drawn later are not hidden by the layer.
void screenLayer(Stills& s, const char* picture, bool multiply)
{
    glDisable(GL_DEPTH_TEST);
    if (multiply) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    }
    glColor4f(1, 1, 1, 1);
    layerQuad(s, picture);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void maskedLayer(Stills& s, const char* fg, const char* mask)
{
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    // The mask has to come first: its black parts cut a hole and its white parts keep the frame,
    // then the picture is added. Over a frame of 0.8, mask 0 with picture 0.3 gives 0.3; mask 1
    // with picture 0 leaves 0.8. In the other order the mask would darken the picture too.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    layerQuad(s, mask);
    glBlendFunc(GL_ONE, GL_ONE);
    layerQuad(s, fg);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Fades to white between the two distances from the eye and stays on until the caller disables it.
void fog(float start, float end)
{
    const GLfloat white[4] = {1, 1, 1, 0.1f};
    glFogfv(GL_FOG_COLOR, white);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glEnable(GL_FOG);
}

// The colour stays set in GL, so a later plain glClear of the colour buffer uses it again.
void clear(float r, float g, float b)
{
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// One still of scene number n at time t (seconds of the show).
void drawStill(Stills& s, int n, float t)
{
    // The tunnel's fog is already solid at 0.1, so a near plane there would cut off all that can
    // be seen. The choice goes by time, so every later scene gets the close plane as well.
    bool afterTunnel = t >= 120;
    projection(afterTunnel ? 0.001f : 0.1f);
    glLoadIdentity();
    // 24 degrees a second, a full turn every 15 s.
    float spin = t * 360 * 0.06666667f;
    if (n == 7) {
        const AseScene& sc = scene(s, "8.bla");
        // One path point every 0.3 s, counted from point 1: at 4 s the index is 14.33. Eye and
        // target use the same index on two paths, so they move in step.
        float k = 1 + (t / 0.3f);
        look(pathPoint(sc.shapes[1], k), pathPoint(sc.shapes[0], k));
        drawObject(s, sc, object(sc, "Torus01"), {});
        drawObject(s, sc, object(sc, "Torus02"), {t * 0.2f, t * 0.16666667f});
        Draw add{t * 0.14285715f, t * 0.125f};
        // A second pass over the same torus, scrolling at other speeds. Its depths equal those of
        // the first pass, so it shows only because the depth test accepts equal values.
        add.additive = true;
        drawObject(s, sc, object(sc, "Torus02"), add);
        if (t < 22.25f) maskedLayer(s, "logo.jpg", "logomask.jpg");
    } else if (n == 1 || n == 17) {
        clear(1, 1, 1);
        const AseScene& sc = scene(s, "krip.bla");
        look(sc.cameras[0].eye, sc.cameras[0].target);
        drawObject(s, sc, object(sc, "geo1"), {t * 0.11111111f});
        drawObject(s, sc, object(sc, "geo02"), {t * 0.2f});
        if (n == 17) {
            const AseScene& gz = scene(s, "greetz.bla");
            // The knot has its own camera, so the canopy's depth and matrix must not carry over to
            // it.
            glClear(GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            look(gz.cameras[0].eye, gz.cameras[0].target);
            glowSprites(s, object(gz, "Torusknoten01"), "licht.jpg", 0.097f, 0.5f, spin, {0.6f, 1.0f, 0.5f});
        }
    } else if (n == 2) {
        screenLayer(s, "po-7.jpg", false);
    } else if (n == 6) {
        clear(1, 1, 1);
        screenLayer(s, "tossi.jpg", false);
        const AseScene& sc = scene(s, "morph.bla");
        glLoadIdentity();
        look(pathPoint(sc.shapes[0], 1 + (t - 56) / 0.021f), sc.cameras[0].target);
        // Comes after the camera, so the scene turns about its origin at 160 degrees a second.
        glRotatef(t * 160, 0.9f, 0.2f, 0);
        const AseObject& o = object(sc, "geo1");
        Draw d{t * 0.5f, t * 0.16666667f};
        d.additive = true;
        d.scale = 0.8f;
        drawObject(s, sc, o, d);
        d.additive = false;
        for (float f : {1.2f, 1.6f}) {
            // Clearing depth lets each larger copy blend whole over the smaller ones.
            glClear(GL_DEPTH_BUFFER_BIT);
            d.scale = f;
            drawObject(s, sc, o, d);
        }
    } else if (n == 9) {
        clear(0, 0, 0.4f);
        const AseScene& bg = scene(s, "bg7.bla");
        look(bg.cameras[0].eye, bg.cameras[0].target);
        drawObject(s, bg, object(bg, "Ebene01"), {t * 0.2f, t * 0.16666667f});
        glClear(GL_DEPTH_BUFFER_BIT);
        const AseScene& sc = scene(s, "9.bla");
        glLoadIdentity();
        look(sc.cameras[0].eye, sc.cameras[0].target);
        glTranslatef(0, 0.1f, -0.1f);
        // Runs up and down every 4 s: 77 gives 0.5, 78 gives 1 and 79 gives 0.5 again, so the
        // shape morphs there and back without a jump.
        float f = std::fmod(t, 4.0f) / 2.0f;
        if (f > 1) f = 2 - f;
        Draw d;
        d.spin = t * 360 * 0.1f;
        d.axis = {0.3f, 0.2f, 0.5f};
        drawObject(s, sc, object(sc, "o01"), d, &object(sc, "o02"), f);
        glowSprites(s, object(sc, "o01"), "licht.jpg", 0.042f, 0.25f, d.spin, d.axis, &object(sc, "o02"), f);
    } else if (n == 8) {
        clear(0.6f, 0.6f, 0.6f);
        screenLayer(s, "po-1.jpg", true);
        glClear(GL_DEPTH_BUFFER_BIT);
        const AseScene& sc = scene(s, "schwarz.bla");
        glLoadIdentity();
        look(sc.cameras[0].eye, sc.cameras[0].target);
        Draw d;
        d.spin = spin;
        d.axis = {0.1f, 0.6f, 1.0f};
        drawObject(s, sc, object(sc, "blah"), d);
        glowSprites(s, object(sc, "blah"), "licht4.jpg", 0.027f, 0.5f, d.spin, d.axis);
        maskedLayer(s, "po-1fg.jpg", "po-1mask.jpg");
    } else if (n == 10) {
        clear(1, 1, 1);
        const AseScene& sc = scene(s, "stars.bla");
        look(pathPoint(sc.shapes[0], 1 + (t - 104) / 2.3f), sc.cameras[0].target);
        drawObject(s, sc, object(sc, "Kugel05"), {0, t * 0.14285715f});
        drawObject(s, sc, object(sc, "Kugel04"), {t * 0.125f});
        Draw d{t * 0.2f};
        d.spin = spin;
        d.axis = {0, 0, 1};
        // Kugel03 wears Kugel02's material, while Kugel02 itself appears only as the glow sprites
        // below.
        d.material = &sc.materials[size_t(object(sc, "Kugel02").material)];
        drawObject(s, sc, object(sc, "Kugel03"), d);
        Draw h{t * 0.083333336f};
        h.spin = spin;
        h.axis = {0, 0, 1};
        h.additive = true;
        drawObject(s, sc, object(sc, "Kugel01"), h);
        glowSprites(s, object(sc, "Kugel02"), "licht3.jpg", 0.05f, 0.5f, spin, {0, 0, 1});
        glClear(GL_DEPTH_BUFFER_BIT);
        maskedLayer(s, "po-6.jpg", "po-6mask.jpg");
    } else if (n == 5) {
        clear(1, 1, 1);
        const AseScene& sc = scene(s, "tunnel.bla");
        look(pathPoint(sc.shapes[0], 1 + (t - 120) / 1.8f), sc.cameras[0].target);
        fog(0.05f, 0.1f);
        for (const AseObject& o : sc.objects) drawObject(s, sc, o, {});
        glDisable(GL_FOG);
    } else if (n == 11) {
        clear(1, 1, 1);
        const AseScene& sc = scene(s, "komet.bla");
        glTranslatef(-0.12f, 0, 0);
        look(sc.cameras[0].eye, pathPoint(sc.shapes[0], 1 + (t - 152) / 0.3f));
        drawObject(s, sc, object(sc, "geo02"), {t * 0.083333336f, t * 0.07692308f});
        // look would multiply onto the first pass's camera, so the matrix starts afresh. This pass
        // sits 0.03 lower and scrolls the other way, adding its light to the first.
        glLoadIdentity();
        glTranslatef(-0.12f, -0.03f, 0);
        look(sc.cameras[0].eye, pathPoint(sc.shapes[0], 1 + (t - 152) / 0.3f));
        Draw d{-t * 0.09090909f, -t * 0.1f};
        d.additive = true;
        d.material = &sc.materials[size_t(object(sc, "Quader01").material)];
        drawObject(s, sc, object(sc, "geo02"), d);
        maskedLayer(s, "po4.jpg", "po4mask.jpg");
    } else if (n == 15) {
        clear(1, 1, 1);
        fog(0.4f, 0.5f);
        const AseScene& sc = scene(s, "sterne.bla");
        // Before the camera, so it rolls the picture about the line of sight, 30 degrees a second.
        glRotatef(t * 30, 0, 0, 1);
        look(pathPoint(sc.shapes[0], 1 + (t - 168) / 0.3f), sc.cameras[0].target);
        const float heights[3] = {0.15f, 0.25f, 0.2f};
        const char* polygons[3] = {"Vieleck01", "Vieleck02", "Vieleck04"};
        for (int k = 0; k < 3; ++k) {
            // A copy, because the baked scene is const and its own heights must stay as they are.
            AseObject o = object(sc, polygons[k]);
            o.pivot.y = heights[k];
            drawObject(s, sc, o, {});
        }
        for (int k = 1; k <= 6; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "Zylinder%02d", k);
            Draw d{t * 0.2f};
            d.material = &sc.materials[size_t(object(sc, "Zylinder01").material)];
            drawObject(s, sc, object(sc, name), d);
        }
        // The layer lies at distance 1, beyond the fog's end at 0.5, and would come out plain
        // white with fog still on.
        glDisable(GL_FOG);
        maskedLayer(s, "sternefg.jpg", "sternemask.jpg");
    } else if (n == 18) {
        clear(1, 1, 1);
        screenLayer(s, "qvlogo.jpg", true);
    }
}

} // namespace

// The context must be open before any GL call, and the scenes are baked once, before the first
// still needs them. A failed write does not stop the rest.
bool renderStills(const std::string& membersDir, const std::string& outDir)
{
    if (!openOffscreenContext(width, height)) {
        std::fprintf(stderr, "stills: no off-screen GL context\n");
        return false;
    }
    Stills s;
    s.members = membersDir;
    s.scenes = bakeAseScenes();
    fs::create_directories(outDir);
    glViewport(0, 0, width, height);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // Lets a second pass over the same surface through, as scene 7's torus needs; GL's default
    // would reject it.
    glDepthFunc(GL_LEQUAL);
    // Each time must lie within its scene's section, since drawStill counts the camera path from
    // the section's start: scene 5 at 122 gives index 2.11.
    const struct {
        int scene;
        float t;
    } stills[] = {{7, 4}, {7, 12}, {1, 30}, {2, 44}, {6, 60}, {6, 66}, {9, 78}, {8, 95}, {10, 110},
                  {5, 122}, {5, 126}, {11, 160}, {15, 172}, {15, 185}, {17, 200}, {18, 230}};
    bool ok = true;
    for (const auto& still : stills) {
        // For scenes that do not clear for themselves, such as 7.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawStill(s, still.scene, still.t);
        std::vector<unsigned char> rgb = readFrameRgb(width, height);
        char name[64];
        // Seconds are cut to whole numbers, as in still-07-004.png, so two stills of one scene
        // within the same second would share a file.
        std::snprintf(name, sizeof name, "still-%02d-%03d.png", still.scene, int(still.t));
        // writePng stands before the &&, so it still runs after an earlier failure.
        ok = writePng((fs::path(outDir) / name).c_str(), width, height, rgb.data()) && ok;
    }
    closeOffscreenContext();
    return ok;
}
