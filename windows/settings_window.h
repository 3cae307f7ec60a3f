#pragma once
// The record editor and settings panel, embedded over the record page.
#include "app/window_units.h"

platform::WindowTemplate SettingsWindowTemplate();
// MainWindow's bindings of the panel's buttons and menu item.
QVector<platform::Binding> SettingsPanelBindings();
