/*
 * Gathers the findings on a show's script, scenes, pictures and soundtrack by fetching members
 * through readShowMember and handing their bytes to the checkers for each kind. checkShow takes
 * the soundtrack first, because its length bounds the script's times, then the script, because its
 * scene starts date the findings on scene files and their textures. The single-item checks work on
 * bytes or text in memory and read other members only for what they need around them. Reading
 * changes the ShowFiles: it keeps the opened archive or the reason it would not open, and the
 * members that failed to unpack, which checkShow folds into one finding as its last step.
 */
#include "check/show_check.h"

#include "assets/archive.h"
#include "check/picture_check.h"
#include "check/scene_check.h"
#include "check/timing_check.h"
#include "director/running_order.h"
#include "platform/audio_mp3.h"
#include "rar/rar.h"
#include "scene/scene.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace {

// An empty folder and "." both give the bare name, so findings say "timing.txt" and not
// "./timing.txt". An empty name gives the folder with its slash: joined("myshow", "") is
// "myshow/", which showFolder uses as the prefix of its members.
std::string joined(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// nameScriptUse finds a picture's findings by comparing their file with this string, so a finding
// on a member must take its file name from here.
std::string shown(const ShowFiles& files, const std::string& name) { return files.prefix + name; }

// readShowMember starts its message with this and mergeUnreadable recognises the message by it, so
// the wording has to stay in this one place.
std::string unreadablePrefix(const ShowFiles& files) { return "cannot be read from " + files.archive + ": "; }

// A wrong password or a damaged archive leaves every member unreadable: one finding (in place of
// the first member's) names the archive and the members, instead of one per member.
void mergeUnreadable(const ShowFiles& files, Findings& out, size_t from)
{
    // A single failure keeps its own finding, which already names the member and the reason.
    if (files.unreadableMembers.size() < 2) return;
    const std::string prefix = unreadablePrefix(files);
    std::string names;
    int listed = 0;
    // The names come from a set, so they are listed in sorted order and not in the order they
    // failed. With 8 members, six are named and "and 2 more" follows.
    for (const std::string& name : files.unreadableMembers)
        if (++listed <= 6) names += (names.empty() ? "" : ", ") + name;
    if (listed > 6) names += formatText(" and %d more", listed - 6);
    // Findings before `from` were in the list before this check began and stay as they are.
    Findings kept(out.begin(), out.begin() + long(from));
    bool merged = false;
    for (size_t i = from; i < out.size(); ++i) {
        // Only the start is compared, because the text can go on: missingMember adds the effect on
        // the show after it, and nameScriptUse adds the picture and the line that loads it.
        if (out[i].text.compare(0, prefix.size(), prefix) != 0) {
            kept.push_back(out[i]);
        } else if (!merged) {
            merged = true;
            // unpackProblem is the reason of the first member that failed and stands for all of
            // them here. The merged finding carries no time, since its members may be used at
            // different times.
            kept.push_back({files.archive, 0, FindingLevel::error,
                            formatText("%zu members cannot be read (%s): %s; give the right password with --password PW, "
                                       "or use a good copy of the archive",
                                       files.unreadableMembers.size(), names.c_str(), files.unpackProblem.c_str()),
                            -1});
        }
    }
    out = std::move(kept);
}

// The soundtrack's length, 0 when there is none or it does not decode; a finding when so.
double soundtrackLength(ShowFiles& files, Findings& out, bool report)
{
    // An empty path means the soundtrack is not looked at, so there is no finding even when
    // `report` is set.
    if (files.soundtrack.empty()) return 0;
    std::vector<unsigned char> bytes;
    struct stat st{};
    if (::stat(files.soundtrack.c_str(), &st) != 0) {
        if (report)
            out.push_back({files.soundtrack, 0, FindingLevel::error,
                           formatText("not found: the show, its rehearsal and its capture all stop at start with \"da "
                                      "musi was not found\" (exit 1), as they play nothing without it; put the "
                                      "soundtrack %s beside the show's files (the baker writes it to build/data)",
                                      soundtrackFileName),
                           -1});
        return 0;
    }
    // The size limit is the archive's and not the one for members, as the soundtrack lies beside
    // the show's files and is not read as a member.
    if (!readRegularFile(files.soundtrack.c_str(), archiveSizeLimit, bytes)) {
        if (report)
            out.push_back({files.soundtrack, 0, FindingLevel::error, "cannot be read (not a regular file, or too large)", -1});
        return 0;
    }
    const double seconds = soundtrackSeconds(bytes.data(), bytes.size());
    if (seconds <= 0 && report)
        out.push_back({files.soundtrack, 0, FindingLevel::error,
                       "is not an MP3 the show can play: the show plays no music and ends at once", -1});
    return seconds;
}

// A missing member: the finding names the file, not the archive, and says what to do.
Finding missingMember(const ShowFiles& files, const std::string& name, const std::string& why, const std::string& effect,
                      double seconds)
{
    // `why` is empty when a member is simply absent. When readShowMember gave a reason, that
    // reason opens the text instead, so unreadable scripts and scene files are reported through
    // here too.
    return {shown(files, name), 0, FindingLevel::error,
            (why.empty() ? "not found in " + files.description : why) + ": " + effect, seconds};
}

// A script picture's findings (from `from` on) say which picture of the script uses it and the
// creation line that loads it, and carry the time of its first display: the picture file stays
// the file named, as it is what to mend, and the line is written in the text as FILE:LINE.
void nameScriptUse(const ShowFiles& files, const TimingFacts::ScriptPicture& p, Findings& findings, size_t from)
{
    for (size_t i = from; i < findings.size(); ++i) {
        Finding& f = findings[i];
        // checkScript passes the findings of all the script's pictures at once, so those of other
        // pictures have to be passed over.
        if (f.file != shown(files, p.name)) continue;
        f.seconds = p.seconds;
        f.text += formatText(" (picture %d, loaded by %s:%d, ", p.object, shown(files, timingScriptFileName).c_str(), p.line);
        // A negative time means that no display line shows the picture.
        f.text += p.seconds >= 0 ? formatText("first shown at %.2f s)", p.seconds) : std::string("never shown)");
    }
}

// What remains of a script walk for the later steps. The two picture collections are the memory of
// the callback made by pictureContext, and `read` tells a script without scene changes from one
// that could not be read.
struct ScriptResult {
    bool read = false;
    TimingFacts facts;
    std::map<std::string, PictureSize> sizes;  // the script's pictures that are there
    std::set<std::string> missing;
};

// The callback in the returned context keeps references to `files` and `result` and the pointer to
// the findings, so all three must outlive the context.
TimingContext pictureContext(ShowFiles& files, ScriptResult& result, double seconds, Findings* pictureFindings)
{
    TimingContext context;
    context.showSeconds = seconds;
    context.pictureSource = files.description;
    context.picture = [&files, &result, pictureFindings](const std::string& name, PictureSize& size) {
        // A picture named by several creation lines is read and checked at the first one only.
        // Later lines get the size from here, so its findings are not repeated.
        if (result.sizes.count(name)) {
            size = result.sizes[name];
            return true;
        }
        if (result.missing.count(name)) return false;
        std::vector<unsigned char> bytes;
        std::string why;
        const MemberStatus status = readShowMember(files, name, bytes, why);
        if (status == MemberStatus::missing) {
            result.missing.insert(name);
            return files.partial;
        }
        // Without a list the picture's findings are dropped, but its size is still measured for
        // the script's checks.
        Findings ignored;
        Findings& out = pictureFindings ? *pictureFindings : ignored;
        if (status == MemberStatus::unreadable)
            out.push_back({shown(files, name), 0, FindingLevel::error, why, -1});
        else
            size = checkPicture(shown(files, name), bytes.data(), bytes.size(), PictureUse::script, -1, out);
        // An unreadable picture is stored too, with the size the caller passed in. It counts as
        // there, so the script checker does not also report it as absent.
        result.sizes[name] = size;
        return true;
    };
    return context;
}

void checkScript(ShowFiles& files, const std::string& text, double seconds, Findings& out, ScriptResult& result)
{
    // Picture findings wait in a list of their own, because the line and the display time they
    // need are known only after the walk has filled facts.pictures.
    Findings pictures;
    const TimingContext context = pictureContext(files, result, seconds, &pictures);
    checkTimingScript(shown(files, timingScriptFileName), text.data(), text.size(), context, out, &result.facts);
    for (const TimingFacts::ScriptPicture& p : result.facts.pictures) nameScriptUse(files, p, pictures, 0);
    out.insert(out.end(), pictures.begin(), pictures.end());
    result.read = true;
}

// Reads the script and checks it; false (with a finding) when it is missing.
bool readScript(ShowFiles& files, std::string& text, Findings& out)
{
    std::vector<unsigned char> bytes;
    std::string why;
    const MemberStatus status = readShowMember(files, timingScriptFileName, bytes, why);
    // A part of a show may come without a script: the caller gets false, but no finding is made.
    if (status == MemberStatus::missing && files.partial) return false;
    if (status != MemberStatus::ok) {
        out.push_back(missingMember(files, timingScriptFileName, why,
                                    "the show stops at start with \"timing script not found: timing.txt\"; put the "
                                    "timing script there (rovoza-tool unpack gives the show's own)",
                                    -1));
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// When the show first draws a recipe that reads the scene file, by the script's scene changes.
double firstUse(const TimingFacts& facts, const char* sceneFileName)
{
    // Stays -1 when no scene change draws the file, which findings take as no time.
    double first = -1;
    // The starts come in the order of the script's lines, which need not be the order of time, so
    // the lowest is searched for. With starts at 40 and then 12, the result is 12.
    for (const auto& [number, start] : facts.sceneStarts) {
        const Recipe* r = findRecipe(number);
        if (!r) continue;
        for (const RecipeScene& entry : r->scenes)
            if (entry.fileName && !std::strcmp(entry.fileName, sceneFileName) && (first < 0 || start < first))
                first = start;
    }
    return first;
}

// The context points into `facts` and refers to `files`, so both must live until checkSceneFile
// has returned.
SceneCheckContext sceneContext(ShowFiles& files, const TimingFacts& facts, bool scriptRead, double seconds)
{
    SceneCheckContext context;
    context.seconds = seconds;
    // Set only for a script that was read, so that an unread script is not taken for one that
    // never shows the scene.
    if (scriptRead) context.sceneStarts = &facts.sceneStarts;
    context.textureSource = files.description;
    // The texture may well be in the rest of the show, so its absence from a part is only a
    // warning.
    if (files.partial) context.missingTexture = FindingLevel::warning;
    context.textureExists = [&files](const std::string& name) {
        std::vector<unsigned char> bytes;
        std::string why;
        // An unreadable texture counts as existing here. In a whole check, checkTextures then
        // reports it with the real reason.
        return readShowMember(files, name, bytes, why) != MemberStatus::missing;
    };
    return context;
}

// The scene textures and fixed pictures: each checked once, as one texture.
void checkTextures(ShowFiles& files, const std::vector<std::pair<std::string, double>>& names, Findings& out)
{
    std::set<std::string> done;
    for (const auto& [name, seconds] : names) {
        // The first entry of a name wins, and its time goes into the findings. If two scene files
        // share a texture, the time is that of the file that comes first in sceneFiles, even if
        // the other is shown earlier.
        if (!done.insert(name).second) continue;
        std::vector<unsigned char> bytes;
        std::string why;
        const MemberStatus status = readShowMember(files, name, bytes, why);
        if (status == MemberStatus::missing) continue; // reported by whoever names it
        if (status == MemberStatus::unreadable)
            out.push_back({shown(files, name), 0, FindingLevel::error, why, seconds});
        else
            checkPicture(shown(files, name), bytes.data(), bytes.size(), PictureUse::texture, seconds, out);
    }
}

TimingFacts scriptFacts(ShowFiles& files, bool& read)
{
    std::string text;
    Findings ignored;
    TimingFacts facts;
    read = readScript(files, text, ignored);
    if (!read) return facts;
    // The context has no picture callback, so the walk collects its facts without opening a single
    // picture. The script's own findings go to the throwaway list, as the callers are checking
    // something else.
    TimingContext context;
    checkTimingScript("", text.data(), text.size(), context, ignored, &facts);
    return facts;
}

} // namespace

ShowFiles showFolder(const std::string& folder, const std::string& password)
{
    ShowFiles files;
    files.folder = folder;
    files.archive = joined(folder, archiveFileName);
    files.password = password;
    files.soundtrack = joined(folder, soundtrackFileName);
    files.prefix = folder.empty() || folder == "." ? "" : joined(folder, "");
    // Worded to follow "not found in" and "is not in", as in "not found in the folder myshow (nor
    // in its demo.dat)".
    files.description = (folder.empty() || folder == "." ? std::string("the folder") : "the folder " + folder) +
                        " (nor in its " + archiveFileName + ")";
    return files;
}

ShowFiles showArchive(const std::string& path, const std::string& password)
{
    // `folder` stays empty, which sends readShowMember straight to the archive.
    ShowFiles files;
    files.archive = path;
    files.password = password;
    files.soundtrack = joined(folderOf(path), soundtrackFileName);
    files.prefix = path + ":";
    files.description = path;
    return files;
}

// The sources are asked in order: the given files, the folder, the archive. The first that has the
// name decides, even when its copy cannot be read. `why` stays empty for plain absence, and
// missingMember relies on that.
MemberStatus readShowMember(ShowFiles& files, const std::string& name, std::vector<unsigned char>& bytes,
                            std::string& why)
{
    bytes.clear();
    why.clear();
    // Names come out of scripts and scene files, so they are tested before one is joined to a
    // folder or looked up.
    if (!isPlainMemberName(name.c_str())) {
        why = "not a plain file name: the show reads only files of its own folder";
        return MemberStatus::unreadable;
    }
    // With files given, neither the folder nor the archive is consulted, even for a name that is
    // not among them.
    if (!files.given.empty()) {
        const auto it = files.given.find(name);
        if (it == files.given.end()) {
            why = "not among the files given";
            return MemberStatus::missing;
        }
        if (readRegularFile(it->second.c_str(), memberSizeLimit, bytes)) return MemberStatus::ok;
        why = "cannot be read (not a regular file, or over 64 MiB)";
        return MemberStatus::unreadable;
    }
    if (!files.folder.empty()) {
        const std::string path = joined(files.folder, name);
        struct stat st{};
        // A file that exists in the folder hides the archive's member of that name. If it cannot
        // be read, the archive is not tried in its place.
        if (::stat(path.c_str(), &st) == 0) {
            if (readRegularFile(path.c_str(), memberSizeLimit, bytes)) return MemberStatus::ok;
            why = "cannot be read (not a regular file, or over 64 MiB)";
            return MemberStatus::unreadable;
        }
    }
    if (files.archive.empty()) return MemberStatus::missing;
    // The archive is opened when a member is first needed from it. One of the two fields is set
    // afterwards, so neither a good nor a bad archive is opened again for the next member.
    if (!files.opened && files.archiveProblem.empty()) {
        struct stat st{};
        if (!files.folder.empty() && ::stat(files.archive.c_str(), &st) != 0) {
            files.archiveProblem = "none"; // a folder without an archive: its files are all there is
        } else {
            auto archive = std::make_shared<RarArchive>();
            const RarStatus status = rarOpenFile(*archive, files.archive.c_str());
            if (status == RarStatus::Ok)
                files.opened = archive;
            else
                files.archiveProblem = std::string(rarStatusText(status)) +
                                       (archive->reason.empty() ? "" : " (" + archive->reason + ")");
        }
    }
    // An archive that will not open makes its members missing, not unreadable, so they stay out of
    // unreadableMembers. The reason is still told, except for the marker "none", where the folder
    // has no archive to blame.
    if (!files.opened) {
        if (files.archiveProblem != "none")
            why = "not found: " + files.archive + " cannot be read: " + files.archiveProblem;
        return MemberStatus::missing;
    }
    const int index = rarFindMember(*files.opened, name.c_str());
    if (index < 0) return MemberStatus::missing;
    // The size the archive states is tested before unpacking, so an oversized member is refused
    // without the work or the memory.
    if (files.opened->members[size_t(index)].unpSize > memberSizeLimit) {
        why = "larger than the show reads (64 MiB)";
        return MemberStatus::unreadable;
    }
    std::string detail;
    const RarStatus status = rarExtract(*files.opened, size_t(index), files.password.c_str(), bytes, &detail);
    if (status == RarStatus::Ok) return MemberStatus::ok;
    const std::string problem = std::string(rarStatusText(status)) + (detail.empty() ? "" : " (" + detail + ")");
    // The hint about the password is left out when the problem's text already speaks of it.
    why = unreadablePrefix(files) + problem + (problem.find("password") == std::string::npos ? " (a wrong password?)" : "");
    // This must come before the insert: the set is empty only at the first failure, and that
    // failure's reason is the one mergeUnreadable prints.
    if (files.unreadableMembers.empty()) files.unpackProblem = problem;
    files.unreadableMembers.insert(name);
    return MemberStatus::unreadable;
}

double soundtrackSeconds(const unsigned char* data, size_t size)
{
    Mp3Decoder decoder;
    // The decoder is opened at this rate and its frames are divided by the same one: 3969000
    // frames / 44100 give 90 seconds.
    constexpr int rate = 44100;
    if (mp3Open(decoder, data, size, rate) != 0) return 0;
    const double seconds = double(decoder.lengthFrames) / rate;
    mp3Close(decoder);
    return seconds;
}

void checkShowScript(ShowFiles& files, const std::string& text, Findings& out)
{
    // Takes the findings on the soundtrack, which this check does not report. Its length is still
    // used, and 0 leaves the script's times unbounded.
    Findings ignored;
    ScriptResult result;
    checkScript(files, text, soundtrackLength(files, ignored, false), out, result);
}

void checkShowScene(ShowFiles& files, const char* sceneFileName, const std::vector<unsigned char>& bytes, Findings& out)
{
    bool scriptRead = false;
    // The script is read only to learn when the scene is drawn; what is wrong in the script itself
    // is not reported here.
    const TimingFacts facts = scriptFacts(files, scriptRead);
    checkSceneFile(shown(files, sceneFileName), bytes.data(), bytes.size(), sceneFileName,
                   sceneContext(files, facts, scriptRead, firstUse(facts, sceneFileName)), out);
}

void checkShowPicture(ShowFiles& files, const std::string& name, const std::vector<unsigned char>& bytes, Findings& out)
{
    bool scriptRead = false;
    const TimingFacts facts = scriptFacts(files, scriptRead);
    for (const TimingFacts::ScriptPicture& p : facts.pictures)
        if (p.name == name) {
            // Marks where this picture's findings begin, so that nameScriptUse does not add its
            // words to older findings on the same file.
            const size_t from = out.size();
            checkPicture(shown(files, name), bytes.data(), bytes.size(), PictureUse::script, p.seconds, out);
            nameScriptUse(files, p, out, from);
            return;
        }
    // No creation line names the picture, so it is judged as a texture and has no display time.
    checkPicture(shown(files, name), bytes.data(), bytes.size(), PictureUse::texture, -1, out);
}

void checkShow(ShowFiles& files, Findings& out, TimingFacts* facts)
{
    // Findings the caller already had lie before this mark, and mergeUnreadable leaves them alone.
    const size_t from = out.size();
    const double seconds = soundtrackLength(files, out, true);
    std::string text;
    ScriptResult script;
    if (readScript(files, text, out)) {
        checkScript(files, text, seconds, out, script);
        if (facts) *facts = script.facts;
    }

    std::vector<std::pair<std::string, double>> textures;
    for (const SceneFile& file : sceneFiles) {
        // When the script was not read, its facts are empty and this gives -1, so the scene is
        // still checked but without a time.
        const double first = firstUse(script.facts, file.fileName);
        std::vector<unsigned char> bytes;
        std::string why;
        const MemberStatus status = readShowMember(files, file.fileName, bytes, why);
        if (status == MemberStatus::missing && files.partial) continue;
        if (status != MemberStatus::ok) {
            out.push_back(missingMember(files, file.fileName, why,
                                        "the show stops at start with \"DAS ASE FILE IS NICH DA DU DEPP!\"; put the "
                                        "scene file there (rovoza-tool import makes one from a model)",
                                        first));
            continue;
        }
        auto scene = std::make_unique<Scene>();
        checkSceneFile(shown(files, file.fileName), bytes.data(), bytes.size(), file.fileName,
                       sceneContext(files, script.facts, script.read, first), out, scene.get());
        // The loop is bounded by the count and by the vector's real size, as a scene whose file
        // has errors may not hold as many materials as it states.
        for (int i = 0; i < scene->materialCount && i < int(scene->materials.size()); ++i) {
            const Material& m = scene->materials[size_t(i)];
            if (!m.textured) continue;
            if (*m.bitmap) textures.push_back({m.bitmap, first});
            // The reflection picture is taken only for a reflective material, and an empty name is
            // no picture.
            if (m.reflective && *m.reflectionBitmap) textures.push_back({m.reflectionBitmap, first});
        }
    }
    for (const FixedPicture& picture : fixedPictures) {
        std::vector<unsigned char> bytes;
        std::string why;
        // Only the status matters here. An unreadable picture joins the textures like a good one,
        // and checkTextures reads it again and reports the reason.
        const MemberStatus status = readShowMember(files, picture.memberName, bytes, why);
        if (status == MemberStatus::missing && files.partial) continue;
        if (status == MemberStatus::missing)
            out.push_back(missingMember(files, picture.memberName, why,
                                        "the show draws nothing where it uses this picture (it says \"rar error!\"); "
                                        "put the picture there (rovoza-tool unpack gives the show's own)",
                                        -1));
        else
            textures.push_back({picture.memberName, -1});
    }
    checkTextures(files, textures, out);
    // Last, because every member must have been tried before the failed ones can be counted and
    // named together.
    mergeUnreadable(files, out, from);
}
