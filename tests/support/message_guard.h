// The default message hook of the test runner (see test_main.cpp).
#pragma once

// Puts back the hook that fails a test on any message box it did not ask for.
void restoreTestMessageHook();
