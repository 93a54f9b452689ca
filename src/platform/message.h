// Message boxes: the one way the show reports failures to the user.
//
// On a desktop a message box is a modal SDL message box. In batch mode (command-line flag
// --batch, capture runs, or no display at all) every box becomes one line on standard error,
// "caption: text", and a Yes/No question is answered Yes. Tests install a hook that records
// each box instead. Main thread only.
#pragma once

enum MessageButtons { MessageOk, MessageYesNo };
enum MessageIcon { IconNone, IconInformation, IconWarning, IconError };

// Shows a box and waits until it is closed. Returns true for OK or Yes, false for No.
bool showMessageBox(const char* caption, const char* text, MessageButtons buttons = MessageOk,
                    MessageIcon icon = IconNone);

// The show's common failure report: caption "qv2ooo", an OK button, no icon.
void showMessage(const char* text);

void setBatchMode(bool on);
bool batchMode();

// Test seam: when set, every box goes to the hook (which answers Yes/No) and nothing is shown.
using MessageHook = bool (*)(const char* caption, const char* text, MessageButtons buttons);
void setMessageHook(MessageHook hook);
