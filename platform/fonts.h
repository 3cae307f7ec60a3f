#pragma once
#include <QString>

namespace platform {

// Maps the Windows faces the templates name (宋体, 楷体, 隶书, 仿宋, 微软雅黑, Calibri …)
// to installed faces of the same style.
void InstallTemplateFonts();
// The installed family a template face is drawn with.
QString MappedFontFamily(const QString &templateFace);

} // namespace platform
