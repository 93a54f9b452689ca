// Message boxes: the one way the show reports failures to the user.
//
// On a desktop a message box is a modal window. In batch mode (command-line flag --batch,
// capture runs, or no display at all) every box becomes one line on standard error,
// "caption: text", with line breaks as blanks and other control bytes (and bytes that are not
// UTF-8) written as \xNN, so that archive bytes quoted in a message cannot drive the terminal;
// a Yes/No question is answered Yes. Tests install a hook that records each box instead.
//
// Repeats: with the limit on (the show turns it on), boxes of one kind, that is the same caption
// and the same first line of text, are shown at most messageRepeatLimit times; later ones are
// counted, and flushMessageSummaries shows one box per kind saying how many were left out
// ("... and 4,997 more"). Yes/No questions always show. Batch mode prints every box; the limit
// applies to a hook only while it is on. Main thread only.
#pragma once

enum MessageButtons { MessageOk, MessageYesNo };
enum MessageIcon { IconNone, IconInformation, IconWarning, IconError };

// Shows a box and waits until it is closed. Returns true for OK or Yes, false for No; a box left
// out by the repeat limit answers true.
bool showMessageBox(const char* caption, const char* text, MessageButtons buttons = MessageOk,
                    MessageIcon icon = IconNone);

// The show's common failure report: caption "qv2ooo", an OK button, no icon.
void showMessage(const char* text);

void setBatchMode(bool on);
bool batchMode();

constexpr int messageRepeatLimit = 3;
// Turns the repeat limit on or off; turning it either way forgets every kind seen so far.
void setMessageRepeatLimit(bool on);
// One summary box for each kind with boxes left out since the last summary.
void flushMessageSummaries();

// What puts a box on the screen: 1 for OK or Yes, 0 for No, -1 when it cannot be shown. The
// show registers the window layer's box; without one (the tools) every box is a line on
// standard error, as in batch mode.
using MessageBoxShower = int (*)(const char* caption, const char* text, bool yesNo);
void setMessageBoxShower(MessageBoxShower show);

// Test seam: when set, every box goes to the hook (which answers Yes/No) and nothing is shown.
using MessageHook = bool (*)(const char* caption, const char* text, MessageButtons buttons);
void setMessageHook(MessageHook hook);
