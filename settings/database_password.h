#pragma once
// The record database's password, a configuration value outside the settings file.
#include <QString>

// TAVROLIN_DB_PASSWORD when set and not empty; else database_password in the user's
// tavrolin.conf (UserConfigDirectory()) when not empty; else the built-in default.
QString DatabasePassword();
