#pragma once
// Start-up and shut-down of the main window, and the book's slide in and out.

void OnMainWindowCreated();
void OnMainWindowClose();
void OnCloseClicked();
void OnMinimizeClicked();
void OnBookSlideInTick();
void OnBookSlideOutTick();
