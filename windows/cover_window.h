#pragma once
// The cover over the record page, and the lock mode.
#include "app/window_units.h"

platform::WindowTemplate CoverWindowTemplate();

void ToggleCoverPage();
void OnLockBookClicked();
void OnCoverWindowCreated();
void ToggleLockMode();
