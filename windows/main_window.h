#pragma once
#include "app/window_units.h"

platform::WindowTemplate MainWindowTemplate();
