#include "windows/settings_handlers.h"

#include "app/command_turn.h"
#include "app/globals.h"
#include "logbook/record_database.h"
#include "logbook/record_page.h"
#include "logbook/record_tree.h"
#include "platform/combo.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/text.h"
#include "platform/window.h"
#include "settings/mail_password.h"
#include "settings/settings_file.h"
#include "windows/effects.h"
#include "windows/main_window.h"
#include "windows/pictures.h"
#include "windows/settings_window.h"

#include <optional>

using namespace platform;

namespace {

Unit Panel(const QString &name)
{
    return Unit(SettingsWindowName, name);
}

void SetDisabled(std::initializer_list<const char16_t *> names, bool disabled)
{
    for (const char16_t *name : names)
        Main(QString::fromUtf16(name)).setDisabled(disabled);
}

bool LockModeOn()
{
    return BytesEqual(Main(u"图形按钮3_锁屏"_qs).normalPicture(), LockedPadlockPictures().normal);
}

void Log(const QString &line)
{
    AppendEditText(Main(u"编辑框_日志"_qs), line);
}

QString SelectedServer()
{
    const Unit combo = Panel(u"组合框1"_qs);
    return GetComboItemText(combo, combo.currentIndex());
}

struct PanelRecord {
    QString title, work, problems, reporter, date, weather, temperature, recipient, mailed;
};

// The record units of the panel as the save writes them, by field name.
QVector<std::pair<QString, QString>> RecordFieldsOfPanel()
{
    return {
        {u"时间"_qs, Panel(u"编辑框1_标题"_qs).content()},
        {u"工作情况"_qs, Panel(u"编辑框1_工作情况"_qs).content()},
        {u"遇到的问题"_qs, Panel(u"编辑框1_问题"_qs).content()},
        {u"上报人"_qs, Panel(u"编辑框1_上报人"_qs).content()},
        {u"记录时"_qs, ToText(Panel(u"日期框1"_qs).dateTime())},
        {u"天气"_qs, Panel(u"编辑框10"_qs).content()},
        {u"气温"_qs, Panel(u"编辑框11"_qs).content()},
        {u"已电邮"_qs, Panel(u"选择框1"_qs).checked() ? u"1"_qs : u"0"_qs},
    };
}

} // namespace

void ToggleSettingsMode()
{
    if (IsCreated(SettingsWindowName)) {
        // Closing the panel must not undo a lock set while it was open.
        const bool locked = LockModeOn();
        Main(u"图形按钮3_锁屏"_qs).setVisible(true);
        Main(u"外形框7"_qs).setVisible(false);
        Main(u"图片框1"_qs).setVisible(true);
        if (!locked) {
            SetDisabled({u"图形按钮4_截图1", u"图形按钮4_截图"}, false);
            Main(u"标签2"_qs).setCaption(u"正常模式"_qs);
            SetDisabled({u"图形按钮4_word文档", u"图形按钮4_备份", u"图形按钮3_发送邮件", u"图形按钮5_创建"}, false);
        }
        WindowWipeIn(GetWindowHandle(MainWindowName, u"图片框1"_qs), 0, 10);
        Main(u"图片框1_册子"_qs).setPicture(BookPagesPicture());
        DestroyWindowOrUnit(SettingsWindowName);
        return;
    }
    const Unit frame = Main(u"外形框7"_qs);
    frame.setVisible(true);
    Main(u"图形按钮3_锁屏"_qs).setVisible(false);
    SetZOrder(frame, 1);
    Main(u"图片框1"_qs).setVisible(false);
    LoadWindow(SettingsWindowName, QString(), false);
    frame.setVisible(true);
    SetDisabled({u"图形按钮4_截图1", u"图形按钮4_备份", u"图形按钮4_截图"}, true);
    Main(u"标签2"_qs).setCaption(u"解锁模式"_qs);
    SetDisabled({u"图形按钮4_word文档", u"图形按钮3_发送邮件", u"图形按钮5_创建"}, true);
}

void OnEditRecord()
{
    const Unit frame = Main(u"外形框7"_qs);
    frame.setVisible(true);
    SetZOrder(frame, 1);
    // Already loaded: only brought forward, with its unsaved edits.
    if (!LoadWindow(SettingsWindowName, QString(), false))
        SetZOrder(WindowUnit(SettingsWindowName), 1);
}

void OnCloseSettings()
{
    ToggleSettingsMode();
}

void OnSettingsWindowCreated()
{
    Main(u"图片框1_册子"_qs).setPicture(BookCoverPicture());
    SetParentWindow(SettingsWindowName, MainWindowName, u"外形框7"_qs);
    const Unit frame = Main(u"外形框7"_qs);
    MoveUnit(WindowUnit(SettingsWindowName), 0, 0, frame.width(), frame.height());

    Panel(u"编辑框1"_qs).setContent(ReadSetting(u"1.0"_qs, u"工程名称"_qs));
    Panel(u"编辑框3"_qs).setContent(ReadSetting(u"1.0"_qs, u"发件人地址"_qs));
    Panel(u"编辑框4"_qs).setContent(StoredMailPasswordToPlain(ReadSetting(u"1.0"_qs, u"登录密码"_qs)));
    Panel(u"编辑框7"_qs).setContent(ReadSetting(u"界面"_qs, u"sz4"_qs));
    Panel(u"编辑框12"_qs).setContent(ReadSetting(u"界面"_qs, u"sz5"_qs));
    Panel(u"编辑框1_表头"_qs).setContent(ReadSetting(u"界面"_qs, u"表头"_qs));
    Panel(u"编辑框6"_qs).setContent(ReadSetting(u"界面"_qs, u"项目部"_qs));
    Panel(u"编辑框5"_qs).setContent(ReadSetting(u"界面"_qs, u"sz1"_qs));
    Panel(u"编辑框9"_qs).setContent(ReadSetting(u"界面"_qs, u"sz2"_qs));
    Panel(u"编辑框8"_qs).setContent(ReadSetting(u"界面"_qs, u"sz3"_qs));

    // The first record with the key, as the page shows it and the save writes it: showing a
    // later one with the same id would let the save copy it over the first.
    std::optional<PanelRecord> record;
    {
        RecordDatabaseLock lock;
        if (FindSelectedRecord())
            record = PanelRecord{ReadField(1).toString(), ReadField(3).toString(), ReadField(4).toString(),
                                 ReadField(5).toString(), ReadField(6).toString(), ReadField(8).toString(),
                                 ReadField(9).toString(),  ReadField(10).toString(), ReadField(11).toString()};
    }
    if (record) {
        Panel(u"日期框1"_qs).setDateTime(ToDateTime(record->date));
        Panel(u"编辑框1_工作情况"_qs).setContent(record->work);
        Panel(u"编辑框1_问题"_qs).setContent(record->problems);
        Panel(u"编辑框1_上报人"_qs).setContent(record->reporter);
        Panel(u"编辑框1_标题"_qs).setContent(record->title);
        Panel(u"编辑框10"_qs).setContent(record->weather);
        Panel(u"编辑框11"_qs).setContent(record->temperature);
        if (IsMailedFlag(record->mailed)) {
            Main(u"图片框2"_qs).setVisible(true);
            Panel(u"选择框1"_qs).setChecked(true);
        } else {
            Panel(u"选择框1"_qs).setChecked(false);
            Main(u"图片框2"_qs).setVisible(false);
        }
        CurrentRecipient = record->recipient;
    }

    const Unit combo = Panel(u"组合框1"_qs);
    const QString server = ReadSetting(u"1.0"_qs, u"服务器地址"_qs);
    for (int i = 0; i < GetComboItemCount(combo); ++i)
        if (server == GetComboItemText(combo, i))
            combo.setCurrentIndex(i);

    WindowWipeIn(GetWindowHandle(SettingsWindowName), 1, 10);
}

namespace {

void SaveSettings()
{
    ProjectName = Panel(u"编辑框1"_qs).content();
    SmtpServer = SelectedServer();
    SenderAddress = Panel(u"编辑框3"_qs).content();
    MailPassword = Panel(u"编辑框4"_qs).content();

    QString settingsFailure;
    const auto write = [&](const QString &section, const QString &key, const QString &value) {
        if (!WriteIniText(SettingsFilePath(), section, key, value) && settingsFailure.isEmpty())
            settingsFailure = u"设置文件无法写入"_qs;
    };
    write(u"1.0"_qs, u"工程名称"_qs, Panel(u"编辑框1"_qs).content());
    write(u"1.0"_qs, u"服务器地址"_qs, SelectedServer());
    write(u"1.0"_qs, u"发件人地址"_qs, Panel(u"编辑框3"_qs).content());
    const QString password = Panel(u"编辑框4"_qs).content();
    const QString stored = PlainMailPasswordToStored(password);
    // No protection to be had: keep the key as it is rather than lose the password or store it in clear.
    if (!password.isEmpty() && stored.isEmpty()) {
        if (settingsFailure.isEmpty())
            settingsFailure = u"邮箱密码无法加密保存"_qs;
    } else {
        write(u"1.0"_qs, u"登录密码"_qs, stored);
    }
    write(u"界面"_qs, u"表头"_qs, Panel(u"编辑框1_表头"_qs).content());
    write(u"界面"_qs, u"项目部"_qs, Panel(u"编辑框6"_qs).content());
    write(u"界面"_qs, u"sz1"_qs, Panel(u"编辑框5"_qs).content());
    write(u"界面"_qs, u"sz2"_qs, Panel(u"编辑框9"_qs).content());
    write(u"界面"_qs, u"sz3"_qs, Panel(u"编辑框8"_qs).content());
    write(u"界面"_qs, u"sz4"_qs, Panel(u"编辑框7"_qs).content());
    write(u"界面"_qs, u"sz5"_qs, Panel(u"编辑框12"_qs).content());

    const auto fields = RecordFieldsOfPanel();
    QString recordFailure;
    QString recordNotFound;
    {
        // One hold across the write and the reopening: no rebuild or mail on a worker may
        // move the position in between or find the database closed.
        RecordDatabaseLock lock;
        if (FindSelectedRecord()) {
            for (const auto &[name, value] : fields) {
                if (!WriteField(name, value) && recordFailure.isEmpty()) {
                    recordFailure = LastDatabaseError();
                    if (recordFailure.isEmpty())
                        recordFailure = u"记录无法写入"_qs;
                }
            }
        } else {
            recordNotFound = LastDatabaseErrorCode() == DatabaseError::NoCurrentRecord ? u"没有找到选中的记录"_qs
                                                                                        : LastDatabaseError();
        }
        CloseDatabase();
        OpenRecordDatabase();
    }

    LoadRecordTree();

    // A write that did not reach the disk is not reported as done.
    if (!recordFailure.isEmpty() || !settingsFailure.isEmpty())
        Log(u"\r\n记录修改失败："_qs + (recordFailure.isEmpty() ? settingsFailure : recordFailure));
    else if (!recordNotFound.isEmpty())
        Log(u"\r\n设置已保存，记录未保存："_qs + recordNotFound);
    else
        Log(u"\r\n记录修改完成！"_qs);
}

} // namespace

void OnSaveSettings()
{
    CommandTurn().Run(SaveSettings);
}
