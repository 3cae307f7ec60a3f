#pragma once
// Reveal and hide effects: a window's region changed step by step, with events processed
// and a short pause after every step. Patterns 0 to 13: wipes from the left, right, top and
// bottom edges (0-3), growth from the top-left, bottom-left, top-right and bottom-right
// corners (4-7), a band from the vertical or horizontal centre line (8, 9), a rectangle or
// a square from the centre (10, 11), horizontal or vertical blinds (12, 13).
#include <optional>

// Shows the window, saves the four values (after defaults: pattern 6, 8 ms, 34 steps) for
// WindowWipeOut, and reveals the window. A negative handle does nothing at all; a pattern
// outside 0 to 13 only shows and saves.
void WindowWipeIn(int windowHandle, std::optional<int> pattern = std::nullopt,
                  std::optional<int> stepDelay = std::nullopt, std::optional<int> stepCount = std::nullopt);
// Shows the window and hides it in steps; every omitted argument takes the value the last
// accepted WindowWipeIn saved. The saved values are left alone.
void WindowWipeOut(std::optional<int> windowHandle = std::nullopt, std::optional<int> pattern = std::nullopt,
                   std::optional<int> stepDelay = std::nullopt, std::optional<int> stepCount = std::nullopt);

// ShowWindowAsync with its result dropped.
void ShowWindowAsyncCall(int windowHandle, int showCommand);
// The effect area: client width + 2 and height + 2 (2 and 2 when the window is unknown).
// Returns whether the client rectangle could be read.
bool GetClientSize(int windowHandle, int &width, int &height);
