#include "windows/settings_window.h"

platform::WindowTemplate SettingsWindowTemplate()
{
    platform::WindowTemplate t;
    t.window.name = SettingsWindowName;
    return t;
}

QVector<platform::Binding> SettingsPanelBindings()
{
    return {};
}
