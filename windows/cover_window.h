#pragma once
// The cover over the record page, and the lock mode.
#include "platform/window.h"

inline const QString CoverWindowName = QStringLiteral("CoverWindow");

platform::WindowTemplate CoverWindowTemplate();

void ToggleCoverPage();
void OnLockBookClicked();
void OnCoverWindowCreated();
void ToggleLockMode();
