#pragma once
// Hover tips of the main window's buttons and boxes.
void SetButtonTips();
