#include "logbook/record_commands.h"

#include "app/globals.h"
#include "logbook/record_id_counter.h"
#include "logbook/record_page.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "app/window_units.h"

#include <climits>

using namespace platform;

namespace {

void Log(const QString &line)
{
    AppendEditText(Main(u"编辑框_日志"_qs), line);
}

const Unit &Tree()
{
    static const Unit tree = Main(u"树型框1"_qs);
    return tree;
}

// The item the tree menu was opened on, kept while the menu is open: a rebuild on a worker
// may replace the items and clear the current one before an item of the menu is chosen.
struct MenuItem {
    bool open = false;
    bool onItem = false;
    int key = 0;
};
MenuItem menuItem;

void ShowTreeMenu()
{
    const int current = Tree().currentIndex();
    menuItem = {true, current != -1, current != -1 ? GetTreeItemData(Tree(), current) : 0};
    PopupMenu(MainWindowName, u"TreePopupMenu"_qs, MainWindowName);
    menuItem = {};
}

bool RecordExists(int key)
{
    RecordDatabaseLock lock;
    GoToFirstRecord();
    return FindRecordWithNumber(7, key);
}

QString DateOfPicker()
{
    const Unit picker = Main(u"日期框1"_qs);
    return ToText(GetYear(picker.dateTime())) + u"."_qs + ToText(GetMonth(picker.dateTime())) + u"."_qs +
           ToText(GetDay(picker.dateTime()));
}

// The reason a record was not stored, or empty when it was.
QString AddPageRecord(const QString &title, const QString &parent, const QString &recordedAt)
{
    const int id = TheRecordIdCounter ? TheRecordIdCounter->NextRecordId() : 0;
    if (id == NoRecordNumberLeft)
        return u"记录编号已用完"_qs;
    // A new record starts as a copy of what the page shows.
    const QVariantList values{title, parent, Main(u"编辑框1_工作情况"_qs).content(), Main(u"编辑框1_问题"_qs).content(),
                              Main(u"编辑框1_上报人"_qs).content(), recordedAt, id, Main(u"编辑框1_天气"_qs).content(),
                              Main(u"编辑框2_气温"_qs).content(), Main(u"编辑框2_收件人"_qs).content(), u"0"_qs};
    // The widening of the recipient field and the record land as one commit.
    RecordCommand command;
    if (!command.begun() || !KeepRecipientWhole() || !AddRecord(values) || !command.Commit())
        return LastDatabaseError();
    return {};
}

void LogAdded(const QString &failure, const QString &done, const QString &failed)
{
    Log(failure.isEmpty() ? done : failed + failure);
}

void StartRebuild()
{
    StartThread(LoadRecordTreeThread);
}

} // namespace

void OnTreeItemRightClicked()
{
    if (Main(u"标签2"_qs).caption() == u"正常模式"_qs)
        ShowTreeMenu();
}

void OnTreeRightButtonUp()
{
    if (GetTreeItemCount(Tree()) <= 0)
        ShowTreeMenu();
}

bool KeepRecipientWhole()
{
    return WidenTextField(u"收件人"_qs, INT_MAX);
}

void AddMonthRecord()
{
    const QString recordedAt = ToText(Main(u"日期框1"_qs).dateTime());
    LogAdded(AddPageRecord(u"New"_qs, u"-1"_qs, recordedAt), u"\r\n添加记录完成！"_qs, u"\r\n添加记录失败："_qs);
    StartRebuild();
}

void OnAddDay()
{
    // The day goes under the item the menu was opened on, whatever a rebuild did meanwhile.
    const int current = Tree().currentIndex();
    const bool onItem = menuItem.open ? menuItem.onItem : current != -1;
    // With no item the day would name parent 0, which no tree ever shows.
    if (!onItem) {
        ShowMessageBox(u"请先添加月！"_qs, 0, u"信息："_qs, MainWindowName);
        return;
    }
    const int key = menuItem.open ? menuItem.key : GetTreeItemData(Tree(), current);
    if (menuItem.open && !RecordExists(key)) {
        ShowMessageBox(u"所选记录已不存在，请重新选择！"_qs, 0, u"信息："_qs, MainWindowName);
        return;
    }
    DayName = DateOfPicker();
    const QString parent = ToText(key);
    const QString recordedAt = ToText(Main(u"日期框1"_qs).dateTime());
    LogAdded(AddPageRecord(*DayName, parent, recordedAt), u"\r\n添加记录完成！"_qs, u"\r\n添加记录失败："_qs);
    StartRebuild();
}

void OnCreateRecord()
{
    const int p = GetTreeParentItem(Tree(), Tree().currentIndex());
    if (p == -1) {
        AddMonthRecord();
        return;
    }
    DayName = DateOfPicker();
    const QString parent = ToText(GetTreeItemData(Tree(), p));
    const QString recordedAt = ToText(Main(u"日期框1"_qs).dateTime());
    LogAdded(AddPageRecord(*DayName, parent, recordedAt), u"\r\n添加子记录完成！"_qs, u"\r\n添加子记录失败："_qs);
    StartRebuild();
}

void OnRecordDateChanged()
{
    DayName = DateOfPicker();
}

void OnDeleteRecord()
{
    if (ShowMessageBox(u"删除此记录将不可恢复，您确定要删除吗？"_qs, 0x31, u"删除记录"_qs, MainWindowName) != MsgOk)
        return;
    QString line = u"\r\n删除记录完成！"_qs;
    {
        // The record found is the one deleted: no rebuild moves the position in between.
        RecordDatabaseLock lock;
        if (!FindSelectedRecord()) {
            // No record with the key says only that; any other reason is told.
            line = u"\r\n删除记录失败"_qs;
            if (LastDatabaseErrorCode() != DatabaseError::NoCurrentRecord)
                line += u"："_qs + LastDatabaseError();
        } else {
            // The flag and the purge land as one commit, or neither does.
            RecordCommand command;
            if (!command.begun() || !DeleteRecord() || !PurgeDeletedRecords() || !command.Commit())
                line = u"\r\n删除记录失败："_qs + LastDatabaseError();
        }
    }
    Log(line);
    StartRebuild();
}
