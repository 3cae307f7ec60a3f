#include "windows/snapshot_window.h"

#include "export/snapshot.h"
#include "windows/template_rows.h"

using namespace platform;
using namespace rows;

namespace {

QVector<UnitSpec> PageUnits()
{
    const QString page = u"图片框1"_qs;
    const QString body = u"外形框1"_qs;
    const FontSpec plain13{QString(), 13, false, false};
    return {
        {.name = page, .type = UnitType::PicBox, .left = -1, .top = 0, .width = 530, .height = 748,
         .backColor = 0xFFFFFF},
        TransLabel(u"透明标签1"_qs, page, 24, 30, 493, 40, u"每日汇报"_qs, 0x000000, {Kai, 33, true, false},
                   Align::Center),
        {.name = u"编辑框1"_qs, .type = UnitType::EditBox, .parent = page, .left = 422, .top = 38, .width = 80,
         .height = 20, .shown = false},
        {.name = u"图片框2"_qs, .type = UnitType::PicBox, .parent = page, .left = 455, .top = 8, .width = 70,
         .height = 31, .backColor = 0xFFFFFF, .picture = u"stamp_mailed.png"_qs},
        {.name = u"编辑框4"_qs, .type = UnitType::EditBox, .parent = page, .left = 78, .top = 72, .width = 376,
         .height = 31, .font = {Song, 13, false, true}, .textColor = 0x000000, .backColor = 0xFFFFFF,
         .readOnly = true, .multiLine = true, .align = Align::Center},
        TransLabel(u"透明标签2"_qs, page, 459, 83, 68, 25, u"项目部"_qs, 0x000000, plain13),
        {.name = u"标签1"_qs, .type = UnitType::Label, .parent = page, .left = 25, .top = 123, .width = 132,
         .height = 15, .text = u"工作情况"_qs, .font = {Li, 15, false, false}, .textColor = 0x000000,
         .backColor = 0xFFFFFF},
        TransLabel(u"透明标签8"_qs, page, 153, 123, 36, 15, u"天气"_qs, 0x000000, plain13, Align::Right),
        {.name = u"编辑框1_天气"_qs, .type = UnitType::EditBox, .parent = page, .left = 196, .top = 123,
         .width = 65, .height = 17, .text = u"晴"_qs, .font = plain13, .textColor = 0x000000,
         .backColor = 0xFFFFFF},
        TransLabel(u"透明标签9"_qs, page, 267, 124, 56, 15, u"气温"_qs, 0x000000, plain13, Align::Right),
        {.name = u"编辑框2_气温"_qs, .type = UnitType::EditBox, .parent = page, .left = 333, .top = 123,
         .width = 75, .height = 15, .text = u"24°C"_qs, .font = plain13, .textColor = 0x000000,
         .backColor = 0xFFFFFF},
        {.name = u"日期框1"_qs, .type = UnitType::DatePicker, .parent = page, .left = 408, .top = 123,
         .width = 224, .height = 15, .font = plain13},
        Shape(body, page, 18, 142, 488, 586, 0xFFFFFF, 0x000000),
        {.name = u"编辑框1_工作情况"_qs, .type = UnitType::EditBox, .parent = body, .left = 10, .top = 11,
         .width = 470, .height = 444, .font = {Song, 13, false, false}, .textColor = 0x000000,
         .backColor = 0xFFFFFF, .multiLine = true},
        Shape(u"外形框2"_qs, body, 0, 287, 352, 0, DefaultColor, 0x000000, true),
        Shape(u"外形框3"_qs, body, -128, 463, 1500, 1, DefaultColor, 0x000000, true),
        TransLabel(u"透明标签3"_qs, body, 5, 468, 491, 18, u"所遇到的问题"_qs, 0x000000, {Kai, 15, true, false}),
        {.name = u"编辑框2_问题"_qs, .type = UnitType::EditBox, .parent = body, .left = 10, .top = 491,
         .width = 470, .height = 51, .font = {Song, 13, false, false}, .textColor = 0x000000,
         .backColor = 0xFFFFFF, .multiLine = true},
        Shape(u"外形框4"_qs, body, -119, 548, 1200, 1, DefaultColor, 0x000000, true),
        Shape(u"外形框5"_qs, body, 152, 550, 1, 40, DefaultColor, 0x000000, true),
        TransLabel(u"透明标签4"_qs, body, 10, 556, 126, 20, u"项目负责人签字"_qs, 0x000000, plain13),
        {.name = u"编辑框1_上报人"_qs, .type = UnitType::EditBox, .parent = body, .left = 157, .top = 556,
         .width = 323, .height = 21, .text = u"李**"_qs, .font = plain13, .textColor = 0x000000,
         .backColor = 0xFFFFFF, .multiLine = true, .align = Align::Center},
    };
}

} // namespace

platform::WindowTemplate SnapshotWindowTemplate()
{
    WindowTemplate t;
    t.window = {.name = SnapshotWindowName, .title = QString(), .left = 50, .top = 50, .width = 536, .height = 747};
    t.units = PageUnits();
    t.bindings = {{QString(), Event::Created, Bind(OnSnapshotWindowCreated)}};
    return t;
}
