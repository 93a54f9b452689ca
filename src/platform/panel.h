// The rehearsal panel: a Dear ImGui window docked below the show's picture in the show's own
// window, so that it never covers the picture. The shell hands it a view of what to show and
// gets back what the person did with the mouse; keys stay the shell's. Main thread, GL context
// current. Times are seconds of the show.
#pragma once

struct PanelBlock {   // one scene on the ruler
    float start = 0, end = 0;
    int number = 0;
    const char* title = ""; // the recipe's title
};
struct PanelBar {     // one display event of a picture object
    int row = 0;      // the object's number
    float start = 0, end = 0;
    const char* tip = ""; // shown on hover: the picture and the script line that made it
};
struct PanelMarker {  // a problem or a bookmark on the ruler; a click goes to its time
    float time = 0;
    bool problem = false;
    const char* tip = "";
};
struct PanelMessage { // a problem in the list; a click goes to its time (when it has one)
    const char* text = "";
    float time = -1;
};
struct PanelView {
    // The picture's place in the window (pixels from the top-left); the panel takes the space
    // below it.
    int pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
    // Readouts at the top on two rows that never move what lies below: the first `firstRow`
    // side by side on the first, the rest on the second; a row too long is cut at the edge.
    const char* const* lines = nullptr;
    int lineCount = 0;
    int firstRow = 0;
    const char* keys = "";                // the keys, shown on hover over "keys"
    const PanelBlock* blocks = nullptr;
    int blockCount = 0;
    const PanelBar* bars = nullptr;
    int barCount = 0;
    const char* const* rowLabels = nullptr; // one per picture object
    int rowCount = 0;
    const PanelMarker* markers = nullptr;
    int markerCount = 0;
    const PanelMessage* messages = nullptr;
    int messageCount = 0;
    float length = 0;                     // seconds of the show
    float playhead = 0;
    float beatSeconds = 0.5f;             // the ruler's grid
    int beatsPerBar = 4;
    float gridOffset = 0;                 // a bar line lies here
    const float* peaks = nullptr;         // the soundtrack's loudness, 0..1, peaksPerSecond a second
    int peakCount = 0;
    float peaksPerSecond = 0;
    float loopA = -1, loopB = -1;         // the loop region (negative: not set)
    bool loopOn = false;
    const char* pictureTip = "";          // what lies under the mouse on the picture ("" none)
    bool gotoOpen = false;                // the go-to box is open
    const char* gotoText = "";            // what has been typed into it
};
struct PanelInput {
    float seekTo = -1;                    // a click on the ruler, a marker or a message
    float regionFrom = -1, regionTo = -1; // a region dragged on the ruler with the right button
    float pictureMouseX = -1, pictureMouseY = -1; // the mouse over the picture, in its pixels
};

bool platformPanelStart();
void platformPanelStop();
// While on, Escape going down cancels typing instead of asking the run to end.
void platformPanelTyping(bool on);
// Draws the panel (after the show's frame, before the swap).
PanelInput platformDrawPanel(const PanelView& view);
