#pragma once
// Pictures of what a unit shows, their conversion to PNG, and opening a path in the desktop's
// file manager. Any thread may call these; the widget work is done on the user-interface thread.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The bytes of a 24-bit BMP file holding what the unit behind the handle shows, at the unit's
// own size (width and height 0) or its top-left width x height; empty when the handle names
// no unit.
QByteArray Snapshot(int handle, int width = 0, int height = 0);

// Results of ConvertImageToPng other than 1.
constexpr int PngBadDepth = -1;      // only 24 (8-bit RGB) is written
constexpr int PngSourceUnreadable = -2;
constexpr int PngEncodeFailed = -3;
constexpr int PngWriteFailed = -4;   // the destination could not be replaced

// Reads the source picture and writes it as a 24-bit RGB PNG file at the destination,
// replacing it whole or not at all. 1 on success, one of the negative codes above otherwise.
int ConvertImageToPng(const QString &source, const QString &destination, int depth);

// The shell verbs by number: 1 "edit", 2 "explore", 3 "find", 4 "open", 5 "print". Only
// "open" and "explore" are carried out, on an existing path; false for anything else.
bool RunShellOperation(int operation, const QString &path, const QString &parameters = {},
                       const QString &directory = {}, int showMode = 1);

// Test seam: while set, nothing is opened externally and each path RunShellOperation would
// open (native form) is handed to the recorder instead. An empty function restores opening.
void SetShellOpenRecorderForTest(std::function<void(const QString &path)> recorder);

} // namespace platform
