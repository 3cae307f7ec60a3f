#pragma once
// Shorthand for the rows of the window templates.
#include "platform/window.h"

namespace rows {

using platform::UnitSpec;
using platform::UnitType;

// The Windows faces the templates name.
inline const QString Kai = QStringLiteral("楷体");
inline const QString Song = QStringLiteral("宋体");
inline const QString Li = QStringLiteral("隶书");

// A picture button whose three pictures are <stem>_normal/_hover/_pressed.png.
inline UnitSpec Button(const QString &name, const QString &parent, int left, int top, int width, int height,
                       const QString &stem, bool shown = true)
{
    return UnitSpec{.name = name, .type = UnitType::PicBtn, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .shown = shown,
                    .picture = stem + QStringLiteral("_normal.png"),
                    .hoverPicture = stem + QStringLiteral("_hover.png"),
                    .pressedPicture = stem + QStringLiteral("_pressed.png")};
}

inline UnitSpec TransLabel(const QString &name, const QString &parent, int left, int top, int width, int height,
                           const QString &caption, int textColor, platform::FontSpec font = {},
                           platform::Align align = platform::Align::Left)
{
    return UnitSpec{.name = name, .type = UnitType::TransLabel, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .text = caption, .font = font, .textColor = textColor,
                    .align = align};
}

inline UnitSpec Shape(const QString &name, const QString &parent, int left, int top, int width, int height,
                      int backColor, int lineColor, bool line = false, bool shown = true)
{
    return UnitSpec{.name = name, .type = UnitType::ShapeBox, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .shown = shown, .backColor = backColor,
                    .lineColor = lineColor, .line = line};
}

inline UnitSpec Timer(const QString &name, const QString &parent, int interval)
{
    return UnitSpec{.name = name, .type = UnitType::Timer, .parent = parent, .interval = interval};
}

} // namespace rows
