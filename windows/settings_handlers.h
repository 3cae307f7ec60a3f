#pragma once
// Handlers of the record editor and settings panel.

// The settings button: opens the panel over the record page, or closes it again.
void ToggleSettingsMode();
// The tree menu's 修改: opens the panel and leaves the mode and the tools as they are.
void OnEditRecord();
void OnCloseSettings();
void OnSettingsWindowCreated();
// Writes the settings and the selected record, reopens the database and rebuilds the tree.
void OnSaveSettings();
