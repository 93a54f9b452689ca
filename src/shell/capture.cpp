#include "shell/capture.h"

#include "platform/offscreen.h"
#include "shell/supersample.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

static std::string outputPath;
static std::string partialPath; // where ffmpeg writes the video until it is complete
static bool toVideo = false;
static int frameWidth = 0, frameHeight = 0;
static int frameIndex = 0;
static int videoPipe = -1;
static pid_t encoder = -1;
static std::string openProblem;

const std::string& captureOpenProblem() { return openProblem; }

static bool endsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// ffmpeg reads raw RGB frames from a pipe; arguments go straight to exec (no shell), so the
// output name cannot change what runs.
static bool startEncoder(double fps, double from, double seconds, const std::string& soundtrack)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    char size[32], rate[32], start[32], length[32];
    std::snprintf(size, sizeof size, "%dx%d", frameWidth, frameHeight);
    std::snprintf(rate, sizeof rate, "%g", fps);
    std::snprintf(start, sizeof start, "%.3f", from);
    std::snprintf(length, sizeof length, "%.3f", seconds);
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "-s", size, "-r", rate, "-i", "pipe:0"};
    if (!soundtrack.empty()) {
        args.insert(args.end(), {"-ss", start, "-t", length, "-i", soundtrack, "-map", "0:v", "-map", "1:a",
                                 "-c:a", "aac", "-b:a", "192k"});
    }
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                             "-movflags", "+faststart", "-f", "mp4", partialPath});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    int rc = posix_spawnp(&encoder, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        encoder = -1;
        std::fprintf(stderr, "capture: cannot start ffmpeg\n");
        return false;
    }
    videoPipe = fds[1];
    std::signal(SIGPIPE, SIG_IGN); // a dying encoder shows up as a failed write, not a signal
    return true;
}

bool openCapture(const std::string& out, int width, int height, double fps, double from, double seconds,
                 const std::string& soundtrack)
{
    outputPath = out;
    openProblem.clear();
    frameWidth = width;
    frameHeight = height;
    frameIndex = 0;
    toVideo = endsWith(out, ".mp4") || endsWith(out, ".MP4");
    if (toVideo) {
        // A fresh name beside the output, on the same file system, so the rename cannot fail
        // for crossing one.
        std::string pattern = out + ".partial-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            openProblem = std::string("cannot make a file beside it: ") + std::strerror(errno);
            return false;
        }
        // mkstemp makes it private; the finished video gets the mode any new file would.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        close(fd);
        partialPath = pattern;
        if (startEncoder(fps, from, seconds, soundtrack)) return true;
        openProblem = "ffmpeg cannot be started";
        std::remove(partialPath.c_str());
        partialPath.clear();
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (std::filesystem::is_directory(out)) return true;
    openProblem = error ? error.message() : "it exists and is not a folder";
    return false;
}

static bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool captureFrame()
{
    std::vector<unsigned char> rgb = readSupersampledFrame(frameWidth, frameHeight);
    bool ok;
    if (toVideo) {
        ok = videoPipe >= 0 && writeAll(videoPipe, rgb.data(), rgb.size());
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", frameIndex);
        ok = writePng((outputPath + name).c_str(), frameWidth, frameHeight, rgb.data());
    }
    ++frameIndex;
    return ok;
}

// Closes the pipe (ffmpeg sees the end of its input), optionally tells ffmpeg to stop at once,
// and waits for it. True when it ended on its own with code 0.
static bool endEncoder(bool stopNow)
{
    if (videoPipe >= 0) close(videoPipe);
    videoPipe = -1;
    if (encoder < 0) return false;
    if (stopNow) kill(encoder, SIGTERM);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(encoder, &status, 0)) < 0 && errno == EINTR) {
    }
    encoder = -1;
    return waited >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool closeCapture()
{
    if (!toVideo) return true;
    toVideo = false;
    bool ok = endEncoder(false) && std::rename(partialPath.c_str(), outputPath.c_str()) == 0;
    if (!ok) std::remove(partialPath.c_str());
    partialPath.clear();
    return ok;
}

void abortCapture()
{
    if (!toVideo) return;
    toVideo = false;
    endEncoder(true);
    std::remove(partialPath.c_str());
    partialPath.clear();
}
