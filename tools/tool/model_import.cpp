/*
 * Reads a model through assimp and rebuilds it as an ASE scene, with a warning for much of what
 * that scene cannot hold. Both entry points first have the file read in a child process and then
 * read it again here, and what they use belongs to the local importer. A Converter walks the
 * assimp scene in model units, and Axes turns positions into stored axes and scale as they are put
 * into the scene. Import order matters: objects and cameras must exist before a framing camera is
 * considered, and objects before they can be renamed. Camera paths come last and look nodes up by
 * their names in the model, so renaming objects does not affect them.
 */
#include "model_import.h"

#include "commands.h"
#include "node_animation.h"

#include "check/finding.h"
#include "scene/scene.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr auto format = formatText; // printf into a string, shared with the show's check

// Triangulated, points and lines in meshes of their own, normals made where the file has none,
// and the structure validated, so that a damaged file is refused rather than half read.
constexpr unsigned importFlags = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals |
                                 aiProcess_ValidateDataStructure;

// Shared by the trial read and the real one, so that both run the same loader with the same
// settings. The returned scene is owned by the importer and dies with it; null means that assimp
// refused the file.
const aiScene* readWith(Assimp::Importer& importer, const char* path)
{
    // FBX pivots as plain node transforms, not as extra "$AssimpFbx$" nodes between the names.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // No stand-in meshes for the bones of a file without geometry: they are not the model's.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    return importer.ReadFile(path, importFlags);
}

// Runs in the child, where only coming back counts. A file that assimp refuses in an orderly way
// still returns from here, so the trial passes and the real read supplies assimp's message.
void trialRead(const char* path)
{
    Assimp::Importer importer;
    readWith(importer, path);
}

// The model as assimp reads it, once a trial read in a child process has come back.
const aiScene* readModel(Assimp::Importer& importer, const std::string& path, std::string& error)
{
    // On failure error already holds the child's reason, and the file is never opened in this
    // process.
    if (!readsInChild(trialRead, path.c_str(), error)) return nullptr;
    const aiScene* scene = readWith(importer, path.c_str());
    if (!scene) error = importer.GetErrorString();
    return scene;
}

// The model's axes to the show's stored ones (y up, as the reader stores a Z-up file): a Y-up
// model is mirrored in z the way a Z-up file is by the reader's (x, z, y), so an imported model
// looks as one exported from a Z-up tool does.
struct Axes {
    bool zUp = false;
    float scale = 1.0f; // model units to stored units (the writer multiplies by exportScale)
    V3 point(const aiVector3D& p) const
    {
        // Both branches reverse handedness. With scale 1, a Y-up point (1, 2, 3) becomes (1, 2,
        // -3); the same point in a Z-up model is (1, -3, 2), and swapping y and z gives (1, 2, -3)
        // again.
        return zUp ? V3{p.x * scale, p.z * scale, p.y * scale} : V3{p.x * scale, p.y * scale, -p.z * scale};
    }
    // Leaves the scale out, so the length is unchanged; use it for normals, not for positions.
    V3 direction(const aiVector3D& d) const { return zUp ? V3{d.x, d.z, d.y} : V3{d.x, d.y, -d.z}; }
};

std::string lowerExtension(const std::string& path)
{
    std::string ext = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
    // The cast matters: tolower is undefined for negative values, which a plain char holds for
    // non-ASCII bytes where it is signed.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// assimp turns most formats Y-up (COLLADA by its up_axis, 3DS and ASE from their Z-up); it
// leaves Blender's files Z-up, and FBX files as their header's UpAxis says.
bool modelIsZUp(const aiScene* scene, const std::string& path)
{
    // Get leaves the value alone when the key is missing or of another type. Only 2 counts as
    // Z-up, so a header that says 0 is handled as Y-up.
    int up = 1;
    return lowerExtension(path) == ".blend" || (scene->mMetaData && scene->mMetaData->Get("UpAxis", up) && up == 2);
}

std::string nodeName(const aiNode* node) { return node->mName.length ? node->mName.C_Str() : "Object"; }

// assimp ties a camera to its node by name alone. The first match wins, and null means the node is
// no camera, which viewOf accepts.
const aiCamera* cameraOf(const aiScene* scene, const aiNode* node)
{
    for (unsigned c = 0; c < scene->mNumCameras; ++c)
        if (scene->mCameras[c]->mName == node->mName) return scene->mCameras[c];
    return nullptr;
}

// assimp 5.2 copies a glTF node's translation into the position of its camera or light, which
// is meant relative to the node: the translation would count twice. For glTF those positions
// are taken as the node's origin, which is where glTF puts every camera and light.
bool ownPositionsCountTwice(const std::string& path)
{
    return lowerExtension(path) == ".gltf" || lowerExtension(path) == ".glb";
}

// Eye and target of a camera (or of any node: its origin, looking down its -z) under `world`.
void viewOf(const aiCamera* camera, bool ignorePosition, const aiMatrix4x4& world, float focus, aiVector3D& eye,
            aiVector3D& target)
{
    const aiVector3D position = camera && !ignorePosition ? camera->mPosition : aiVector3D(0, 0, 0);
    aiVector3D look = camera ? camera->mLookAt : aiVector3D(0, 0, -1);
    eye = world * position;
    // The 3x3 part drops the translation, so the look vector is turned but not moved.
    aiVector3D direction = aiMatrix3x3(world) * look;
    // Normalising after the transform keeps a scaled node from stretching the focus distance. A
    // zero direction is left as it is, and the target then coincides with the eye.
    if (direction.Length() > 0) direction.Normalize();
    target = eye + direction * focus;
}

// ---- Conversion ----

struct Converter {
    // The converter is built with a brace list in importModel and listModel, so the order of these
    // fields must match those lists. It holds the options and the result by reference and owns
    // neither.
    const aiScene* scene;
    const ImportOptions& options;
    Axes axes;
    bool ignoreOwnPositions = false; // see ownPositionsCountTwice
    ModelImport& out;
    std::map<std::string, std::string> textureMembers; // source key -> member name
    std::set<std::string> memberNames;

    void warn(std::string text) { out.warnings.push_back(std::move(text)); }

    // Cuts the stem to 32 bytes, which leaves room within 39 for ".jpg" and a suffix from "_2" to
    // "_99". A second texture with the stem bark becomes bark_2.jpg. The extension is .jpg
    // whatever the source format.
    std::string uniqueMember(std::string stem)
    {
        stem = sceneName(stem, 39 - 4 - 3);
        std::string name = stem + ".jpg";
        for (int k = 2; memberNames.count(name); ++k) name = stem + "_" + std::to_string(k) + ".jpg";
        memberNames.insert(name);
        return name;
    }

    // Returns the member name for a texture path and records the texture on first use. Later
    // materials with the same path get the same member, so a shared texture is listed once.
    std::string textureMember(const aiString& path)
    {
        const std::string key = path.C_Str();
        if (auto it = textureMembers.find(key); it != textureMembers.end()) return it->second;
        ImportedTexture texture;
        const aiTexture* embedded = scene->GetEmbeddedTexture(path.C_Str());
        std::string base = key;
        std::replace(base.begin(), base.end(), '\\', '/');
        if (embedded && embedded->mFilename.length) base = embedded->mFilename.C_Str();
        base = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
        // Without a dot rfind gives npos, and substr then keeps the whole name.
        std::string stem = base.substr(0, base.rfind('.'));
        // Keys such as "*0" are assimp's indices of embedded textures and make no file name. With
        // the texture stem tree, the first texture recorded becomes tree_tex0.jpg.
        if (stem.empty() || key[0] == '*') stem = options.textureStem + "_tex" + std::to_string(out.textures.size());
        texture.memberName = uniqueMember(stem);
        if (embedded) {
            // In assimp a height of 0 marks a compressed file held in memory, and the width is
            // then its size in bytes, not in pixels.
            if (embedded->mHeight == 0) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(embedded->pcData);
                texture.compressed.assign(bytes, bytes + embedded->mWidth);
            } else {
                texture.width = int(embedded->mWidth);
                texture.height = int(embedded->mHeight);
                // Multiplied as size_t, because the product of two ints could overflow for a large
                // picture.
                texture.rgba.resize(size_t(texture.width) * size_t(texture.height) * 4);
                for (size_t i = 0; i < size_t(texture.width) * size_t(texture.height); ++i) {
                    const aiTexel& t = embedded->pcData[i];
                    // aiTexel keeps its channels in the order b, g, r, a, so they are copied by
                    // name; a block copy would swap red and blue.
                    texture.rgba[i * 4 + 0] = t.r, texture.rgba[i * 4 + 1] = t.g;
                    texture.rgba[i * 4 + 2] = t.b, texture.rgba[i * 4 + 3] = t.a;
                }
            }
        } else {
            std::string file = key;
            std::replace(file.begin(), file.end(), '\\', '/');
            texture.sourcePath = file;
        }
        // Must come before the push_back, which moves the texture and its member name away.
        textureMembers[key] = texture.memberName;
        out.textures.push_back(std::move(texture));
        return textureMembers[key];
    }

    // Appends exactly one scene material for each assimp material, in order. Meshes store assimp's
    // material index unchanged, so skipping or reordering one here would give objects the wrong
    // material.
    void material(unsigned index)
    {
        const aiMaterial* m = scene->mMaterials[index];
        AseMaterial mat;
        aiString name;
        mat.name = m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS ? name.C_Str() : "Material" + std::to_string(index);
        std::replace(mat.name.begin(), mat.name.end(), '"', '\'');
        aiColor4D colour;
        // The classic diffuse colour comes first, and the base colour of physically based
        // materials is the fallback. With neither, the scene material keeps its default.
        if (m->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS || m->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS)
            mat.diffuse = {std::clamp(colour.r, 0.0f, 1.0f), std::clamp(colour.g, 0.0f, 1.0f),
                           std::clamp(colour.b, 0.0f, 1.0f)};
        float opacity = 1.0f;
        // The scene stores the complement: an opacity of 0.25 becomes a transparency of 0.75.
        // Values of 1 or more leave the default.
        if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1.0f) {
            mat.transparency = std::clamp(1.0f - opacity, 0.0f, 1.0f);
            if (opacity <= 0.0f)
                warn(format("material %s is fully transparent; the show draws a transparency of 1 opaque",
                            mat.name.c_str()));
        }
        // Chosen by whether any diffuse texture exists, so a base colour map is used only when
        // there is none.
        aiTextureType type = m->GetTextureCount(aiTextureType_DIFFUSE) ? aiTextureType_DIFFUSE : aiTextureType_BASE_COLOR;
        aiString path;
        unsigned uvIndex = 0;
        if (m->GetTextureCount(type) && m->GetTexture(type, 0, &path, nullptr, &uvIndex) == AI_SUCCESS && path.length) {
            mat.bitmap = textureMember(path);
            aiUVTransform transform;
            if (m->Get(AI_MATKEY_UVTRANSFORM(type, 0), transform) == AI_SUCCESS) {
                mat.tileU = transform.mScaling.x;
                mat.tileV = transform.mScaling.y;
                if (transform.mTranslation.x != 0 || transform.mTranslation.y != 0 || transform.mRotation != 0)
                    warn(format("material %s: the texture's offset and rotation are not carried over, only its "
                                "tiling", mat.name.c_str()));
            }
            if (uvIndex != 0)
                warn(format("material %s maps its texture with UV channel %u; the scene keeps only the first",
                            mat.name.c_str(), uvIndex));
            if (m->GetTextureCount(type) > 1)
                warn(format("material %s has %u diffuse layers; only the first is kept", mat.name.c_str(),
                            m->GetTextureCount(type)));
        }
        static const std::pair<aiTextureType, const char*> dropped[] = {
            {aiTextureType_NORMALS, "normal"},     {aiTextureType_SPECULAR, "specular"},
            {aiTextureType_EMISSIVE, "emissive"},  {aiTextureType_OPACITY, "opacity"},
            {aiTextureType_HEIGHT, "bump"},         {aiTextureType_METALNESS, "metalness"},
            {aiTextureType_DIFFUSE_ROUGHNESS, "roughness"}, {aiTextureType_AMBIENT_OCCLUSION, "occlusion"},
            {aiTextureType_LIGHTMAP, "light"},     {aiTextureType_REFLECTION, "reflection"},
        };
        for (const auto& [t, what] : dropped)
            if (m->GetTextureCount(t))
                warn(format("material %s has a %s map, which the scene format lacks", mat.name.c_str(), what));
        out.scene.materials.push_back(std::move(mat));
    }

    void mesh(const aiMatrix4x4& world, const aiMesh* m, const std::string& name)
    {
        // The import flags split meshes by primitive type, so a mesh without the triangle bit
        // holds only points or lines. This test precedes the object limit, so such meshes are
        // reported for what they are.
        if (!(m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || !m->mNumFaces) {
            warn(format("%s holds points or lines only (%u), which the show does not draw; left out", name.c_str(),
                        m->mNumFaces));
            return;
        }
        if (out.scene.objects.size() >= size_t(maxSceneObjects)) {
            warn(format("%s is left out: a scene holds at most %d objects", name.c_str(), maxSceneObjects));
            return;
        }
        if (m->HasBones())
            warn(format("%s has %u bones; their skinning is not carried over (the mesh keeps its rest pose)",
                        name.c_str(), m->mNumBones));
        if (m->mNumAnimMeshes)
            warn(format("%s has %u morph targets, which are not carried over", name.c_str(), m->mNumAnimMeshes));
        if (m->HasTextureCoords(1))
            warn(format("%s has a second UV channel, which is not carried over", name.c_str()));
        if (m->HasVertexColors(0)) warn(format("%s has vertex colours, which are not carried over", name.c_str()));

        AseObject object;
        object.name = name;
        object.material = int(m->mMaterialIndex);
        // assimp's matrices carry the translation in the fourth column, so this is the node's
        // origin in model space.
        const aiVector3D origin(world.a4, world.b4, world.c4);
        object.pivot = axes.point(origin);
        aiMatrix3x3 normalMatrix(world);
        // The inverse transpose keeps normals perpendicular under uneven scaling. With x scaled by
        // 2, a normal along (1, 1, 0) turns to (0.5, 1, 0), where the plain matrix would give (2,
        // 1, 0).
        normalMatrix.Inverse().Transpose();
        // Vertices are stored relative to the pivot, with the node's rotation and scale already
        // applied. At scale 1, a node moved by 5 in x puts a local x of 1 at 6; the pivot is 5 and
        // the stored x is 1 again. Whoever needs scene positions must add the pivot back, as
        // framingCamera does.
        for (unsigned v = 0; v < m->mNumVertices; ++v) object.mesh.vertices.push_back(axes.point(world * m->mVertices[v]) - object.pivot);
        // One texture vertex per vertex, in the same order, so the corner indices of a face serve
        // for both lists.
        if (m->HasTextureCoords(0))
            for (unsigned v = 0; v < m->mNumVertices; ++v)
                object.mesh.texVertices.push_back({m->mTextureCoords[0][v].x, m->mTextureCoords[0][v].y, 0});
        for (unsigned f = 0; f < m->mNumFaces; ++f) {
            const aiFace& face = m->mFaces[f];
            // Skipped before anything is pushed, so that faces, and texFaces and normals where the
            // mesh has them, stay parallel.
            if (face.mNumIndices != 3) continue;
            const std::array<int, 3> corners{int(face.mIndices[0]), int(face.mIndices[1]), int(face.mIndices[2])};
            object.mesh.faces.push_back(corners);
            if (m->HasTextureCoords(0)) object.mesh.texFaces.push_back(corners);
            if (m->HasNormals()) {
                std::array<V3, 3> n;
                // The matrix may change the length, so each normal is normalised after it has been
                // turned to the stored axes. Normals are kept per corner, which preserves both
                // smooth and hard edges.
                for (int k = 0; k < 3; ++k) n[size_t(k)] = normalised(axes.direction(normalMatrix * m->mNormals[corners[size_t(k)]]));
                object.mesh.normals.push_back(n);
            }
        }
        out.scene.objects.push_back(std::move(object));
    }

    // Visits a node before its children, so objects appear in tree order. A mesh used by several
    // nodes becomes a separate object under each, with that node's transform applied.
    void nodes(const aiNode* node)
    {
        const aiMatrix4x4 world = worldOf(node);
        const std::string base = sceneName(nodeName(node));
        if (node->mNumMeshes && base != nodeName(node))
            warn(format("node %s is named %s in the scene (no blanks or quotes, at most 39 bytes)", nodeName(node).c_str(),
                        base.c_str()));
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            // A mesh index out of range is passed over, but its slot still counts for the names
            // that follow.
            if (node->mMeshes[i] >= scene->mNumMeshes) continue;
            // The first mesh takes the node's name and later ones a suffix, as in tree, tree_1,
            // tree_2. Numbers follow the mesh slot, so if slot 1 holds only lines the names are
            // tree and tree_2. The shorter limit leaves room for up to "_999" within 39 bytes.
            const std::string name = i == 0 ? base : sceneName(base, 39 - 4) + "_" + std::to_string(i);
            mesh(world, scene->mMeshes[node->mMeshes[i]], name);
        }
        for (unsigned c = 0; c < node->mNumChildren; ++c) nodes(node->mChildren[c]);
    }

    void lights()
    {
        for (unsigned i = 0; i < scene->mNumLights; ++i) {
            const aiLight* l = scene->mLights[i];
            const aiNode* node = scene->mRootNode->FindNode(l->mName);
            // Tested before the light limit, so lights of other types take up no place.
            if (l->mType != aiLightSource_POINT) {
                // Indexed by assimp's light type, so the order must follow that enum.
                static const char* kinds[] = {"an undefined", "a directional", "a point", "a spot", "an ambient", "an area"};
                warn(format("light %s is %s light; the scene format has point lights only: left out",
                            l->mName.C_Str(), l->mType < 6 ? kinds[l->mType] : "an unknown"));
                continue;
            }
            if (out.scene.lights.size() >= size_t(maxSceneLights)) {
                warn(format("light %s is left out: a scene holds at most %d lights", l->mName.C_Str(), maxSceneLights));
                continue;
            }
            // A light whose node is not found is placed with the identity transform, its position
            // then being read as model space.
            const aiMatrix4x4 world = node ? worldOf(node) : aiMatrix4x4();
            out.scene.lights.push_back({sceneName(l->mName.C_Str()), axes.point(world * (ignoreOwnPositions ? aiVector3D() : l->mPosition))});
        }
    }

    void cameras()
    {
        for (unsigned i = 0; i < scene->mNumCameras; ++i) {
            const aiCamera* c = scene->mCameras[i];
            if (out.scene.cameras.size() >= size_t(maxSceneCameras)) {
                warn(format("camera %s is left out: a scene holds at most %d cameras", c->mName.C_Str(), maxSceneCameras));
                continue;
            }
            const aiNode* node = scene->mRootNode->FindNode(c->mName);
            aiVector3D eye, target;
            // Eye and target are worked out in model units and converted afterwards, so the focus
            // distance is scaled along with the model.
            viewOf(c, ignoreOwnPositions, node ? worldOf(node) : aiMatrix4x4(), options.focus, eye, target);
            out.scene.cameras.push_back({sceneName(c->mName.C_Str()), axes.point(eye), axes.point(target)});
        }
    }

    // A model without a camera still needs one: the recipes view their scene through it, and the
    // reader's stand-in sits at the origin, inside most models. This one looks at the centre of
    // the objects' bounds from the front and a little above, as the baked seed pod's does, far
    // enough away for the whole model to fit the view.
    void framingCamera()
    {
        // Needs the finished objects and cameras, so it must run after nodes and cameras.
        if (!out.scene.cameras.empty() || out.scene.objects.empty()) return;
        V3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
        for (const AseObject& o : out.scene.objects)
            for (const V3& v : o.mesh.vertices) {
                const V3 p = o.pivot + v;
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
        // The bounds start inside out; if no object has a vertex they stay so, and there is
        // nothing to frame.
        if (low.x > high.x) return;
        const V3 centre = (low + high) * 0.5f;
        // Half the diagonal is the radius of a sphere around the bounds. The lower limit keeps the
        // eye apart from the centre when all vertices coincide.
        const float radius = std::max(length(high - low) * 0.5f, 1e-6f);
        // At four radii the sphere spans about 29 degrees (twice the arcsine of 1/4), so a wider
        // view holds the whole model. A cube of side 2 has a radius of 1.73 and is seen from 6.93
        // away. The coordinates are stored ones, so y is up here.
        const V3 eye = centre + normalised(V3{0.1f, 0.167f, 1.0f}) * (4.0f * radius);
        out.scene.cameras.push_back({"Camera", eye, centre});
        warn("the model has no camera; the scene gets one looking at the model's centre from the front");
    }

    // NODE or NODE.target sampled at pathRate points a second over its animation.
    bool path(int index, const std::string& spec, std::string& error)
    {
        std::string name = spec;
        bool target = false;
        // The full name is tried first, so a node really called Cam.target is sampled for its own
        // position. Only when no such node exists is the ending taken as a request for the target
        // of Cam.
        const aiNode* node = scene->mRootNode->FindNode(name.c_str());
        if (!node && name.size() > 7 && name.compare(name.size() - 7, 7, ".target") == 0) {
            name.resize(name.size() - 7);
            node = scene->mRootNode->FindNode(name.c_str());
            target = node != nullptr;
        }
        if (!node) {
            error = format("--path %d=%s: the model has no node %s (rovoza-tool import --list shows its names)", index,
                           spec.c_str(), spec.c_str());
            return false;
        }
        const aiAnimation* animation = animationOf(scene, node);
        if (!animation) {
            error = format("--path %d=%s: no animation of the model moves %s", index, spec.c_str(), name.c_str());
            return false;
        }
        // A file may leave the tick rate at 0; 25 ticks a second is assumed then, as in listModel,
        // so that both give the same duration.
        const double ticksPerSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 25.0;
        const double seconds = animation->mDuration / ticksPerSecond;
        // Both ends count: 2 s at 10 points a second gives 21 points. The small addend keeps a
        // product such as 19.9999999 from losing its last point. A length of 2.05 s also gives 21,
        // the last at 2.0 s. There are at least two points, even for an animation of no length.
        const int points = std::clamp(int(std::floor(seconds * options.pathRate + 1e-6)) + 1, 2, 100000);
        const aiCamera* camera = cameraOf(scene, node);
        AseShape shape;
        shape.name = sceneName(name + (target ? "Target" : "Path"));
        shape.closed = false;
        for (int p = 0; p < points; ++p) {
            // Matters for short animations: one of 0.05 s still gets two points at 10 a second,
            // and the second is held at 0.05 instead of 0.1.
            const double t = std::min(seconds, p / double(options.pathRate));
            aiVector3D eye, aim;
            viewOf(camera, ignoreOwnPositions, worldAt(node, animation, t * ticksPerSecond), options.focus, eye, aim);
            shape.points.push_back(axes.point(target ? aim : eye));
        }
        // Indices may arrive in any order, so the list grows as needed and leaves empty shapes in
        // between, which paths looks for afterwards. An index given twice keeps the later path.
        if (out.scene.shapes.size() <= size_t(index)) out.scene.shapes.resize(size_t(index) + 1);
        out.scene.shapes[size_t(index)] = std::move(shape);
        return true;
    }

    bool paths(std::string& error)
    {
        std::vector<std::pair<int, std::string>> wanted = options.paths;
        // With no paths requested, the first animated camera supplies two: shape 0 from its
        // position and shape 1 from its target. Finding none is no error and leaves the scene
        // without shapes.
        if (wanted.empty())
            for (unsigned i = 0; i < scene->mNumCameras; ++i) {
                const aiNode* node = scene->mRootNode->FindNode(scene->mCameras[i]->mName);
                if (node && animationOf(scene, node)) {
                    const std::string name = node->mName.C_Str();
                    wanted = {{0, name}, {1, name + ".target"}};
                    break;
                }
            }
        std::set<std::string> used;
        for (const auto& [index, spec] : wanted) {
            // Checked before path is called, because path resizes the shape list to fit the index.
            if (index < 0 || index >= maxSceneShapes) {
                error = format("--path %d=%s: a scene holds shapes 0 to %d", index, spec.c_str(), maxSceneShapes - 1);
                return false;
            }
            if (!path(index, spec, error)) return false;
            used.insert(spec.substr(0, spec.size() > 7 && spec.compare(spec.size() - 7, 7, ".target") == 0 ? spec.size() - 7 : spec.size()));
        }
        for (size_t i = 0; i < out.scene.shapes.size(); ++i)
            if (out.scene.shapes[i].points.empty()) {
                error = format("--path: shape %zu is missing; the shapes are numbered from 0 without gaps", i);
                return false;
            }
        for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
            const aiAnimation* anim = scene->mAnimations[a];
            int others = 0;
            // Counts the channels whose node no path has used; a node sampled only for its target
            // counts as used.
            for (unsigned c = 0; c < anim->mNumChannels; ++c) others += !used.count(anim->mChannels[c]->mNodeName.C_Str());
            if (others)
                warn(format("animation %s moves %d node%s not imported as a camera path; the scene format keeps "
                            "no animation (--path N=NODE samples one into a shape)",
                            anim->mName.length ? anim->mName.C_Str() : std::to_string(a).c_str(), others,
                            others == 1 ? "" : "s"));
            if (anim->mNumMeshChannels || anim->mNumMorphMeshChannels)
                warn(format("animation %s animates meshes or morph targets, which are not carried over",
                            anim->mName.length ? anim->mName.C_Str() : std::to_string(a).c_str()));
        }
        return true;
    }

    // Compares with the names in the scene, after blanks were replaced and suffixes added, and
    // renames every object that matches. Pairs apply in order, so a later pair sees the names that
    // earlier ones gave. An old name that matches nothing is an error listing the names at that
    // moment.
    bool renames(std::string& error)
    {
        for (const auto& [newName, oldName] : options.renames) {
            bool found = false;
            for (AseObject& o : out.scene.objects)
                if (o.name == oldName) {
                    o.name = sceneName(newName);
                    found = true;
                }
            if (!found) {
                std::string names;
                for (const AseObject& o : out.scene.objects) names += (names.empty() ? "" : ", ") + o.name;
                error = format("--object %s=%s: the model has no object %s; it has: %s", newName.c_str(), oldName.c_str(),
                               oldName.c_str(), names.empty() ? "none" : names.c_str());
                return false;
            }
        }
        return true;
    }
};

} // namespace

std::string sceneName(const std::string& name, size_t limit)
{
    std::string out;
    // Read as unsigned char so that UTF-8 bytes, negative in a signed char, do not pass for
    // control characters. The limit counts bytes, not letters. My Tree becomes My_Tree, and an
    // empty name becomes Object.
    for (unsigned char c : name) {
        if (out.size() >= limit) break;
        out += c <= ' ' || c == '"' || c == 0x7f ? '_' : char(c);
    }
    return out.empty() ? "Object" : out;
}

bool importModel(const std::string& path, const ImportOptions& options, ModelImport& result, std::string& error)
{
    // Must outlive the converter, which reads the scene this importer owns.
    Assimp::Importer importer;
    const aiScene* scene = readModel(importer, path, error);
    if (!scene) return false;
    Converter c{scene, options, {}, ownPositionsCountTwice(path), result, {}, {}};
    // An explicit option overrides the file: 1 forces Y-up, 2 forces Z-up, and only 0 consults the
    // model.
    c.axes.zUp = options.upAxis == 2 || (options.upAxis == 0 && modelIsZUp(scene, path));
    // Divided here because the writer multiplies by exportScale again, so the option's scale is
    // what ends up in the written file.
    c.axes.scale = options.scale / exportScale;
    result.scene.fileName = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) c.warn("assimp read the model as incomplete (no meshes)");
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) c.material(i);
    // Gives objects with material index 0 an entry to refer to when the model has no materials.
    if (result.scene.materials.empty()) result.scene.materials.push_back({});
    if (scene->mRootNode) c.nodes(scene->mRootNode);
    c.lights();
    c.cameras();
    c.framingCamera();
    if (!scene->mRootNode) return true;
    // A failed rename stops before any path is sampled. On failure the result stays partly filled,
    // so callers must go by the return value.
    return c.renames(error) && c.paths(error);
}

bool listModel(const std::string& path, std::string& listing, std::string& error)
{
    Assimp::Importer importer;
    const aiScene* scene = readModel(importer, path, error);
    if (!scene) return false;
    ImportOptions options;
    ModelImport result;
    // Only the node walk is run, with default options and axes, since just names and counts are
    // read from its result. Object names and counts are therefore those that import makes before
    // renaming, and the warnings cover nodes and meshes but not materials.
    Converter c{scene, options, {}, ownPositionsCountTwice(path), result, {}, {}};
    if (scene->mRootNode) c.nodes(scene->mRootNode);
    listing += format("up axis: %s\n", modelIsZUp(scene, path) ? "Z" : "Y");
    for (const AseObject& o : result.scene.objects)
        listing += format("object %s: %zu faces, %zu vertices\n", o.name.c_str(), o.mesh.faces.size(), o.mesh.vertices.size());
    for (unsigned i = 0; i < scene->mNumCameras; ++i) {
        const aiNode* node = scene->mRootNode ? scene->mRootNode->FindNode(scene->mCameras[i]->mName) : nullptr;
        // Camera, light and node names are printed as the model has them, not shortened by
        // sceneName, because --path looks nodes up by these names.
        listing += format("camera %s%s\n", scene->mCameras[i]->mName.C_Str(),
                          node && animationOf(scene, node) ? " (animated)" : "");
    }
    for (unsigned i = 0; i < scene->mNumLights; ++i) listing += format("light %s\n", scene->mLights[i]->mName.C_Str());
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* anim = scene->mAnimations[a];
        const double tps = anim->mTicksPerSecond > 0 ? anim->mTicksPerSecond : 25.0;
        listing += format("animation %s: %.3f s, moves", anim->mName.length ? anim->mName.C_Str() : std::to_string(a).c_str(),
                          anim->mDuration / tps);
        for (unsigned ch = 0; ch < anim->mNumChannels; ++ch) listing += std::string(" ") + anim->mChannels[ch]->mNodeName.C_Str();
        listing += "\n";
    }
    for (const std::string& w : result.warnings) listing += "warning: " + w + "\n";
    return true;
}
