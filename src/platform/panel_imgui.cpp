// The rehearsal panel, drawn with Dear ImGui below the show's picture.
#include "platform/panel.h"
#include "platform/window_internal.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

ImGuiContext* panelGui = nullptr; // null when there is no panel
bool typing = false;              // the shell reads typed text: Escape cancels it, not the run
// The stretch of the show the ruler spans: all of it until the wheel zooms in.
float viewStart = 0, viewSpan = 0;
// In seconds of the show, kept from frame to frame while the button is down; negative when no drag
// is under way.
float regionStart = -1;           // where a right-button drag on the ruler began
ImVec2 mouseInWindow(-FLT_MAX, -FLT_MAX); // window pixels; -FLT_MAX while the mouse is elsewhere

constexpr float labelWidth = 128;
constexpr ImU32 textColour = IM_COL32(230, 230, 230, 255);

// Converts between show time and window x through the shared viewStart and viewSpan, so a zoom
// changes the results at once. With viewStart 10, viewSpan 20, origin.x 128 and width 400, second
// 15 lies at 128 + 5 / 20 * 400 = 228, and timeAt(228) gives 15 again. viewSpan must not be 0,
// which followPlayhead sees to.
struct Ruler {
    ImVec2 origin;
    float width = 1;
    float xOf(float t) const { return origin.x + (t - viewStart) / viewSpan * width; }
    float timeAt(float x) const { return viewStart + (x - origin.x) / width * viewSpan; }
};

// Runs f with the panel's ImGui context current and then puts the caller's context back, so that
// other ImGui users in the process keep theirs. f has to return normally for that.
template <typename F>
void withPanel(F&& f)
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(panelGui);
    f();
    ImGui::SetCurrentContext(previous);
}

// Keeps the playhead in view and the view within the show.
void followPlayhead(const PanelView& view)
{
    // At least one second, so that an empty show still leaves viewSpan above 0 for the divisions
    // in Ruler.
    const float length = std::max(view.length, 1.0f);
    if (viewSpan <= 0 || viewSpan > length) viewSpan = length;
    // A playhead outside the view moves it so that a tenth of the span lies before the playhead:
    // with a span of 20 and the playhead at 50, the view starts at 48. The clamp below then keeps
    // the view from running past either end; its upper bound cannot be negative, because the span
    // was cut to the length above.
    if (view.playhead < viewStart || view.playhead > viewStart + viewSpan) viewStart = view.playhead - viewSpan * 0.1f;
    viewStart = std::clamp(viewStart, 0.0f, length - viewSpan);
}

// Zooms around time t, which keeps its place on the ruler. With viewStart 10, viewSpan 20, t 15
// and factor 0.8, the span becomes 16 and the start 10 + 5 * 0.2 = 11, so t is still a quarter of
// the way along. Near the ends of the show the final clamp wins and t may shift. The span does not
// go below 4 seconds here.
void zoomAt(float t, float factor, float length)
{
    const float span = std::clamp(viewSpan * factor, 4.0f, std::max(length, 4.0f));
    viewStart += (t - viewStart) * (1 - span / viewSpan);
    viewSpan = span;
    viewStart = std::clamp(viewStart, 0.0f, std::max(length - viewSpan, 0.0f));
}

void drawGrid(ImDrawList* draw, const Ruler& r, const PanelView& view, float top, float height)
{
    // A missing or tiny beat falls back to half a second and the bar to at least one beat: both
    // are divisors here, and the doubling of labelEvery needs a positive bar width to come to an
    // end.
    const float beat = view.beatSeconds > 0.01f ? view.beatSeconds : 0.5f;
    const int perBar = std::max(view.beatsPerBar, 1);
    const float pixelsPerBeat = r.width / viewSpan * beat;
    const float pixelsPerBar = pixelsPerBeat * float(perBar);
    // Beats are numbered from gridOffset, where beat 0 starts bar 1. With a beat of 0.5, an offset
    // of 1 and the view starting at 10, the first is floor(9 / 0.5) = 18; in 4/4 the next bar line
    // is beat 20, at second 11, which starts bar 6.
    const long long first = (long long)std::floor((viewStart - view.gridOffset) / beat);
    const long long last = (long long)std::ceil((viewStart + viewSpan - view.gridOffset) / beat);
    // Bar numbers every so many bars that the labels do not run into each other.
    int labelEvery = 1;
    while (pixelsPerBar * float(labelEvery) < 30) labelEvery *= 2;
    for (long long n = first; n <= last; ++n) {
        const bool barLine = n % perBar == 0;
        // Beat ticks disappear before bar lines do: at 2.5 pixels a beat in 4/4 the ticks are
        // dropped, while the bar lines, 10 pixels apart, stay.
        if (!barLine && pixelsPerBeat < 5) continue;
        if (barLine && pixelsPerBar < 3) continue;
        const float x = r.xOf(view.gridOffset + float(n) * beat);
        if (x < r.origin.x || x > r.origin.x + r.width) continue;
        draw->AddLine(ImVec2(x, top + height * (barLine ? 0.35f : 0.7f)), ImVec2(x, top + height),
                      barLine ? IM_COL32(200, 200, 200, 255) : IM_COL32(120, 120, 120, 255));
        const long long bar = n / perBar + 1;
        // Bars before gridOffset get a line but no number. With bars 8 pixels wide labelEvery has
        // doubled to 4, so bars 4, 8 and 12 are labelled, 32 pixels apart.
        if (barLine && bar % labelEvery == 0 && bar > 0) {
            char label[24];
            std::snprintf(label, sizeof label, "%lld", bar);
            draw->AddText(ImVec2(x + 2, top - 1), IM_COL32(170, 170, 170, 255), label);
        }
    }
}

// The ruler, the scenes, the waveform and one row per picture object, with the playhead, the
// loop and the markers across them. Fills in what the mouse did there.
void drawTimeline(const PanelView& view, float height, PanelInput& input)
{
    const float rulerHeight = 18, blockHeight = 18, waveHeight = 26;
    const float rowsTop = rulerHeight + blockHeight + waveHeight + 4;
    // Rows past 256 are not drawn, and their bars are skipped further down.
    const int rows = std::clamp(view.rowCount, 0, 256);
    // The rows share what the fixed bands (66 pixels) leave, between 3 and 13 pixels each. Given
    // 200 pixels, 20 rows get 6.7 each, 5 rows stop at 13, and 100 rows are held at 3 and need
    // more height than was given.
    const float rowHeight = rows > 0 ? std::clamp((height - rowsTop) / float(rows), 3.0f, 13.0f) : 0;
    // From here on, height is what the timeline really takes, not what the caller offered.
    height = rowsTop + rowHeight * float(rows) + 2;

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // Leaves the ruler at least 50 pixels even in a very narrow window, so r.width stays positive
    // for timeAt.
    const float full = std::max(ImGui::GetContentRegionAvail().x, labelWidth + 50);
    Ruler r;
    r.origin = ImVec2(start.x + labelWidth, start.y);
    r.width = full - labelWidth;
    // Has to come before the first use of r: after platformPanelStart the span is 0 until this
    // call sets it.
    followPlayhead(view);

    // Row labels in the column on the left.
    draw->AddText(ImVec2(start.x, start.y + 2), IM_COL32(170, 170, 170, 255), "bar");
    draw->AddText(ImVec2(start.x, start.y + rulerHeight + 2), IM_COL32(170, 170, 170, 255), "scene");
    draw->AddText(ImVec2(start.x, start.y + rulerHeight + blockHeight + 6), IM_COL32(170, 170, 170, 255), "music");
    if (rowHeight >= 3) {
        // Labels at a readable size, clipped to the label column: where rows are lower than the
        // text, every few rows get one (the others are named on hover).
        const int step = std::max(1, int(std::ceil(ImGui::GetFontSize() * 0.8f / rowHeight)));
        draw->PushClipRect(start, ImVec2(start.x + labelWidth - 4, start.y + height), true);
        for (int i = 0; i < rows; i += step)
            draw->AddText(ImVec2(start.x, start.y + rowsTop + rowHeight * float(i) - 1), IM_COL32(200, 180, 120, 255),
                          view.rowLabels[i]);
        draw->PopClipRect();
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // floor, not a plain cast, so that half a row above the first one gives -1 and not row 0.
        const int row = int(std::floor((mouse.y - start.y - rowsTop) / rowHeight));
        if (mouse.x >= start.x && mouse.x < start.x + labelWidth && row >= 0 && row < rows && ImGui::IsWindowHovered())
            ImGui::SetTooltip("%s", view.rowLabels[row]);
    } else if (rows > 0) {
        draw->AddText(ImVec2(start.x, start.y + rowsTop), IM_COL32(200, 180, 120, 255), "pictures");
    }

    ImGui::SetCursorScreenPos(r.origin);
    // One button covers the whole timeline and takes both mouse buttons. The IsItemClicked calls
    // further down ask about the last item submitted, which must remain this one; the drawing in
    // between goes straight to the draw list and adds no items.
    ImGui::InvisibleButton("timeline", ImVec2(r.width, height), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    draw->PushClipRect(r.origin, ImVec2(r.origin.x + r.width, r.origin.y + height), true);
    draw->AddRectFilled(r.origin, ImVec2(r.origin.x + r.width, r.origin.y + height), IM_COL32(28, 28, 34, 255));

    if (view.loopA >= 0 && view.loopB > view.loopA)
        draw->AddRectFilled(ImVec2(r.xOf(view.loopA), r.origin.y), ImVec2(r.xOf(view.loopB), r.origin.y + height),
                            view.loopOn ? IM_COL32(60, 110, 60, 120) : IM_COL32(70, 70, 70, 90));
    drawGrid(draw, r, view, r.origin.y, rulerHeight);

    // The last hit wins: markers override bars, and bars override scenes. tip may point into the
    // caller's strings or at tipText, and is shown only after everything has been tested.
    const char* tip = nullptr;
    char tipText[256];
    const float blocksTop = r.origin.y + rulerHeight;
    for (int i = 0; i < view.blockCount; ++i) {
        const PanelBlock& b = view.blocks[i];
        const ImVec2 a(r.xOf(b.start), blocksTop), c(r.xOf(b.end), blocksTop + blockHeight);
        draw->AddRectFilled(a, c, (i % 2) ? IM_COL32(70, 90, 140, 255) : IM_COL32(90, 120, 80, 255));
        draw->AddRect(a, c, IM_COL32(10, 10, 10, 255));
        char label[96];
        std::snprintf(label, sizeof label, "%d %s", b.number, b.title);
        draw->PushClipRect(a, c, true);
        draw->AddText(ImVec2(a.x + 3, a.y + 2), textColour, label);
        draw->PopClipRect();
        if (hovered && mouse.x >= a.x && mouse.x < c.x && mouse.y >= a.y && mouse.y < c.y) {
            std::snprintf(tipText, sizeof tipText, "scene %d: %s\n%.2f s to %.2f s", b.number, b.title, double(b.start),
                          double(b.end));
            tip = tipText;
        }
    }

    const float waveTop = blocksTop + blockHeight + 2;
    if (view.peakCount > 0 && view.peaksPerSecond > 0) {
        const float mid = waveTop + waveHeight * 0.5f;
        // One line per pixel column, as tall as the loudest peak in it, so that a short loud
        // moment survives any zoom. With 200 seconds across 1000 pixels and 100 peaks a second, a
        // column looks at about 20 peaks. Zoomed far in, i0 equals i1 and neighbouring columns
        // repeat the same peak. Columns past the last peak stay empty.
        for (float x = r.origin.x; x < r.origin.x + r.width; x += 1) {
            const float t0 = r.timeAt(x), t1 = r.timeAt(x + 1);
            int i0 = int(t0 * view.peaksPerSecond), i1 = int(t1 * view.peaksPerSecond);
            float peak = 0;
            for (int i = std::max(i0, 0); i <= i1 && i < view.peakCount; ++i) peak = std::max(peak, view.peaks[i]);
            const float h = std::clamp(peak, 0.0f, 1.0f) * waveHeight * 0.5f;
            if (h > 0.2f) draw->AddLine(ImVec2(x, mid - h), ImVec2(x, mid + h), IM_COL32(90, 160, 200, 255));
        }
    } else {
        draw->AddText(ImVec2(r.origin.x + 4, waveTop + 4), IM_COL32(120, 120, 120, 255), "(reading the music)");
    }

    const float rowsY = r.origin.y + rowsTop;
    for (int i = 0; i < view.barCount; ++i) {
        const PanelBar& bar = view.bars[i];
        if (bar.row < 0 || bar.row >= rows) continue;
        const float y = rowsY + rowHeight * float(bar.row);
        // At least 2 pixels wide, so that a very short event can still be seen; the hover test
        // adds a pixel on either side.
        const ImVec2 a(r.xOf(bar.start), y), c(std::max(r.xOf(bar.end), r.xOf(bar.start) + 2), y + rowHeight - 1);
        draw->AddRectFilled(a, c, IM_COL32(230, 180, 60, 255));
        if (hovered && mouse.x >= a.x - 1 && mouse.x < c.x + 1 && mouse.y >= a.y && mouse.y < c.y + 1) tip = bar.tip;
    }
    for (int i = 0; i < view.markerCount; ++i) {
        const PanelMarker& m = view.markers[i];
        const float x = r.xOf(m.time);
        const ImU32 colour = m.problem ? IM_COL32(255, 70, 70, 255) : IM_COL32(90, 170, 255, 255);
        // At the ruler's foot, under the bar numbers, pointing at the scenes.
        const float foot = r.origin.y + rulerHeight;
        draw->AddTriangleFilled(ImVec2(x - 5, foot - 8), ImVec2(x + 5, foot - 8), ImVec2(x, foot), colour);
        if (hovered && std::fabs(mouse.x - x) <= 5 && mouse.y < r.origin.y + rulerHeight) {
            tip = m.tip;
            // A click on a marker goes to its exact time; the general click below applies only
            // while seekTo is still negative.
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) input.seekTo = m.time;
        }
    }
    const float px = r.xOf(view.playhead);
    draw->AddLine(ImVec2(px, r.origin.y), ImVec2(px, r.origin.y + height), IM_COL32(255, 60, 60, 255), 2);
    draw->PopClipRect();

    const float length = std::max(view.length, 1.0f);
    // Limited to the show and not to the visible stretch, so a drag that leaves the ruler still
    // gives a valid time. Taken before the wheel changes the view.
    const float mouseTime = std::clamp(r.timeAt(mouse.x), 0.0f, length);
    if (hovered) {
        const float wheel = ImGui::GetIO().MouseWheel;
        // The two factors cancel out (0.8 * 1.25 = 1), so one notch in and one out restore the
        // span unless a limit was hit. What is already drawn shows the new view from the next
        // frame on.
        if (wheel != 0) zoomAt(mouseTime, wheel > 0 ? 0.8f : 1.25f, length);
        // The ruler's own hint appears only where nothing else claimed the mouse. With a beat of
        // 0.5, an offset of 1 and 4 beats a bar, second 4.7 is beat index 7, shown as bar 2 beat
        // 4.
        if (!tip && mouse.y < r.origin.y + rulerHeight) {
            const float beat = view.beatSeconds > 0.01f ? view.beatSeconds : 0.5f;
            const long long n = (long long)std::floor((mouseTime - view.gridOffset) / beat);
            const int perBar = std::max(view.beatsPerBar, 1);
            std::snprintf(tipText, sizeof tipText, "%.2f s, bar %lld beat %lld\nclick: go there; right-drag: loop; wheel: zoom",
                          double(mouseTime), n / perBar + 1, n % perBar + 1);
            tip = tipText;
        }
        if (tip && *tip) ImGui::SetTooltip("%s", tip);
    }
    if (input.seekTo < 0 && ImGui::IsItemClicked(ImGuiMouseButton_Left)) input.seekTo = mouseTime;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) regionStart = mouseTime;
    // Does not ask for hovered, so a drag released outside the ruler still ends. Movement of 0.05
    // seconds or less counts as a plain click and reports no region. Dragging backwards works too:
    // from 12 to 8 is reported as 8 to 12.
    if (regionStart >= 0 && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
        if (std::fabs(mouseTime - regionStart) > 0.05f) {
            input.regionFrom = std::min(regionStart, mouseTime);
            input.regionTo = std::max(regionStart, mouseTime);
        }
        regionStart = -1;
    }
    if (regionStart >= 0)
        draw->AddRectFilled(ImVec2(r.xOf(std::min(regionStart, mouseTime)), r.origin.y),
                            ImVec2(r.xOf(std::max(regionStart, mouseTime)), r.origin.y + height), IM_COL32(120, 200, 120, 70));
    // The messages continue from the left edge below the real height, whether the rows needed less
    // or more than was offered.
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + height + 4));
}

void drawGotoBox(const PanelView& view)
{
    // Typed into by the shell's keys, so that no key meant for it ever reaches the show.
    ImGui::TextColored(ImVec4(0.6f, 0.9f, 1, 1), "go to (seconds, mm:ss or bar N; Enter goes, Escape cancels): %s_",
                       view.gotoText);
}

// Runs after drawTimeline on the same input, so a message clicked here replaces any seekTo set
// there.
void drawMessages(const PanelView& view, PanelInput& input)
{
    if (view.messageCount == 0) {
        ImGui::TextColored(ImVec4(0.5f, 0.8f, 0.5f, 1), "no problems");
        return;
    }
    // A size of 0 takes all the room left in the panel; a long list scrolls inside it while the
    // timeline stays put.
    ImGui::BeginChild("problems", ImVec2(0, 0), false);
    for (int i = 0; i < view.messageCount; ++i) {
        const PanelMessage& m = view.messages[i];
        // The colour depends on the text alone: yellow when it contains this marker, red
        // otherwise.
        const bool warning = std::strstr(m.text, ": warning: ") != nullptr;
        // ImGui derives an item's identity from its label; the index keeps two messages with the
        // same text apart.
        ImGui::PushID(i);
        ImGui::PushStyleColor(ImGuiCol_Text, warning ? ImVec4(1, 0.85f, 0.4f, 1) : ImVec4(1, 0.45f, 0.45f, 1));
        if (ImGui::Selectable(m.text) && m.time >= 0) input.seekTo = m.time;
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40);
            ImGui::TextUnformatted(m.text);
            if (m.time >= 0) ImGui::Text("click: go to %.2f s", double(m.time));
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

} // namespace

void panelTakeEvent(const SDL_Event& event)
{
    if (!panelGui) return;
    withPanel([&] { ImGui_ImplSDL2_ProcessEvent(&event); });
    // The mouse as the window's own events place it: the backend asks the X server for the
    // pointer's screen position, which some servers (Xvfb under synthetic motion) report stale.
    if (event.type == SDL_MOUSEMOTION) mouseInWindow = ImVec2(float(event.motion.x), float(event.motion.y));
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        mouseInWindow = ImVec2(float(event.button.x), float(event.button.y));
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE) mouseInWindow = ImVec2(-FLT_MAX, -FLT_MAX);
}

bool panelHasKeyboard() { return typing; }

void platformPanelTyping(bool on) { typing = on; }

bool platformPanelStart()
{
    SDL_Window* window = showSdlWindow();
    // A second call changes nothing and reports the panel that is already there; without a window
    // or GL context and with no panel the answer is false.
    if (!window || !showGlContext() || panelGui) return panelGui != nullptr;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    panelGui = ImGui::CreateContext();
    ImGui::SetCurrentContext(panelGui);
    // Stops ImGui from reading and writing its settings file in the working directory.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, showGlContext());
    ImGui_ImplOpenGL2_Init();
    ImGui::SetCurrentContext(previous);
    // A span of 0 makes followPlayhead begin with the whole show in view.
    viewStart = viewSpan = 0;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // No motion event arrives until the mouse moves, so the starting position is asked for once.
    mouseInWindow = SDL_GetMouseFocus() == window ? ImVec2(float(x), float(y)) : ImVec2(-FLT_MAX, -FLT_MAX);
    return true;
}

void platformPanelStop()
{
    if (!panelGui) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(panelGui);
    // The backends go first, while their context is still alive and current, since they release
    // what they hold through it. The GL context has to be current as well.
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(panelGui);
    // Never hands back the context that was just destroyed.
    ImGui::SetCurrentContext(previous == panelGui ? nullptr : previous);
    panelGui = nullptr;
    typing = false;
}

PanelInput platformDrawPanel(const PanelView& view)
{
    PanelInput input;
    if (!panelGui) return input;
    withPanel([&] {
        ImGuiIO& io = ImGui::GetIO();
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // Must stand between the backend's NewFrame, which may set its own mouse position, and
        // ImGui's NewFrame, which works out hovering from this one.
        io.MousePos = mouseInWindow;
        ImGui::NewFrame();

        const ImVec2 mouse = io.MousePos;
        // The right and bottom edges are outside: a picture 640 wide at x 0 covers 0 to 639. No
        // item of this frame has been submitted yet, so IsAnyItemHovered answers from the previous
        // one.
        if (mouse.x >= float(view.pictureX) && mouse.y >= float(view.pictureY) &&
            mouse.x < float(view.pictureX + view.pictureWidth) && mouse.y < float(view.pictureY + view.pictureHeight) &&
            !ImGui::IsAnyItemHovered()) {
            input.pictureMouseX = mouse.x - float(view.pictureX);
            input.pictureMouseY = mouse.y - float(view.pictureY);
            if (view.pictureTip && *view.pictureTip) ImGui::SetTooltip("%s", view.pictureTip);
        }

        const float top = float(view.pictureY + view.pictureHeight);
        const float height = io.DisplaySize.y - top;
        // With less than 40 pixels below the picture the panel window is left out, but the frame
        // still runs to Render, so the picture's tooltip keeps working.
        if (height >= 40) {
            ImGui::SetNextWindowPos(ImVec2(0, top));
            ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, height));
            ImGui::SetNextWindowBgAlpha(1);
            ImGui::Begin("rehearsal", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus);
            // Readouts side by side on two rows, the keys' help at the end of the second; the
            // go-to box takes the second row while it is open.
            const int shown = view.gotoOpen ? std::min(view.firstRow, view.lineCount) : view.lineCount;
            for (int i = 0; i < shown; ++i) {
                // Each readout joins the line of the one before it, except at firstRow, where a
                // new row begins: with firstRow 3 and five readouts, 0 to 2 share the first row
                // and 3 and 4 the second.
                if (i > 0 && i != view.firstRow) ImGui::SameLine(0, 24);
                ImGui::TextUnformatted(view.lines[i]);
            }
            if (view.gotoOpen) {
                drawGotoBox(view);
            } else {
                // With no readout for the second row, an empty line stands in for it, so that the
                // keys' help does not end up on the first.
                if (view.firstRow >= view.lineCount) ImGui::NewLine();
                ImGui::SameLine(0, 24);
                ImGui::TextDisabled("keys (?)");
                if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", view.keys);
            }
            // The problems below the ruler: one line when there are none, the ruler's rows get the rest.
            const float messagesHeight = view.messageCount == 0
                                             ? ImGui::GetTextLineHeightWithSpacing()
                                             : std::max(3 * ImGui::GetTextLineHeightWithSpacing(), height * 0.22f);
            drawTimeline(view, ImGui::GetContentRegionAvail().y - messagesHeight, input);
            drawMessages(view, input);
            ImGui::End();
        }
        ImGui::Render();
        // The renderer keeps the show's GL state: it saves what it changes and puts it back.
        int width = 0, heightPx = 0;
        SDL_GL_GetDrawableSize(showSdlWindow(), &width, &heightPx);
        GLint viewport[4];
        // The show's viewport is saved here and put back after the panel is drawn, so that its
        // next frame finds it unchanged.
        glGetIntegerv(GL_VIEWPORT, viewport);
        glViewport(0, 0, width, heightPx);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    });
    return input;
}
