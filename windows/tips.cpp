#include "windows/tips.h"

#include "platform/window.h"
#include "windows/main_window.h"

void SetButtonTips()
{
    static const struct {
        const char16_t *target;
        const char16_t *text;
    } tips[] = {
        {u"图形按钮4_设置", u"界面与邮箱设置"},
        {u"图形按钮4_截图", u"截图到本地"},
        {u"图形按钮3_发送邮件", u"发送邮件备份"},
        {u"图形按钮5_创建", u"创建"},
        {u"图形按钮4_字体缩小", u"缩小字体"},
        {u"图形按钮4_字体加大", u"加大字体"},
        {u"图形按钮4_截图1", u"打开备份"},
        {u"图形按钮4_备份", u"数据库备份到本地"},
        {u"编辑框2_收件人", u"收件人邮箱地址"},
        {u"图片框2", u"已发送邮件"},
        {u"图形按钮2", u"最小化窗口"},
        {u"图形按钮1", u"关闭软件"},
        {u"图形按钮4_word文档", u"导出Word功能"},
        {u"编辑框a", u"此标题请在设置中修改"},
        {u"编辑框4", u"此标题请在设置中修改"},
        {u"图形按钮4_晴", u"晴"},
        {u"图形按钮4_多云", u"多云"},
        {u"图形按钮4_阴", u"阴"},
        {u"图形按钮4_小雨", u"小雨"},
        {u"图形按钮4_中雨", u"中雨"},
        {u"图形按钮4_大雨", u"大雨"},
        {u"图形按钮4_阴转雨", u"阴转雨"},
        {u"图形按钮4_雨转阴", u"雨转阴"},
        {u"图形按钮4_雨转晴", u"雨转晴"},
        {u"图形按钮4_晴转雨", u"晴转雨"},
    };
    const platform::Unit balloon(MainWindowName, u"气球提示框1"_qs);
    for (const auto &tip : tips)
        platform::AddBalloonTip(balloon, platform::Unit(MainWindowName, QString::fromUtf16(tip.target)),
                                QString::fromUtf16(tip.text), -1);
}
