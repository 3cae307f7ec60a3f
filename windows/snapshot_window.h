#pragma once
// SnapshotWindow: the record laid out as a one-page daily report for its picture.
#include "app/window_units.h"

platform::WindowTemplate SnapshotWindowTemplate();
