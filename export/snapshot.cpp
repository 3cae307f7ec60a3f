// SnapshotWindow: the selected record laid out as a one-page daily report, captured and saved
// as PNG files in "截图备份" beside the program.
#include "export/snapshot.h"

#include "export/file_names.h"

#include "app/globals.h"
#include "logbook/record_page.h"
#include "logbook/tree_text.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/snapshot.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/waits.h"
#include "settings/settings_file.h"
#include "app/window_units.h"

#include <memory>
#include <mutex>
#include <optional>

using namespace platform;

namespace {

Unit Page(const QString &name)
{
    return Unit(SnapshotWindowName, name);
}

QString SnapshotFolder()
{
    return GetRunDirectory() + u"\\截图备份"_qs;
}

QString MailPicturePath()
{
    return SnapshotFolder() + u"\\临时图片.png"_qs;
}

struct StoredRecord {
    QString date, work, problems, reporter, weather, temperature, mailed;
};

// One snapshot at a time: the page window exists once, and a second run would capture or
// close the first one's page. A click on the scissors while this thread's own snapshot waits
// for its page takes its picture right after that one.
Turn &SnapshotTurn()
{
    static Turn turn;
    return turn;
}

// Filled in by the page's Created handler and the save of the run holding the turn.
std::mutex outcomeMutex;
SnapshotOutcome outcome;

void RunSnapshot(SnapshotOutcome *made)
{
    if (Main(u"树型框1"_qs).currentIndex() == -1) {
        ShowMessageBox(u"请选择需要截图的记录！"_qs, 0, u"信息："_qs, MainWindowName);
        return;
    }
    // A run queued behind this thread's own snapshot outlives the caller's result.
    const auto result = std::make_shared<SnapshotOutcome>();
    const Turn::Outcome run = SnapshotTurn().Run([result] {
        {
            const std::lock_guard lock(outcomeMutex);
            outcome = {};
        }
        LoadWindow(SnapshotWindowName, QString(), false);
        Delay(500);
        SaveSnapshotPicture();
        const std::lock_guard lock(outcomeMutex);
        *result = outcome;
    });
    if (made && run == Turn::Outcome::Ran)
        *made = *result;
}

// Every record carrying the key, in file order; the last one fills the page.
std::optional<StoredRecord> FindStoredRecord()
{
    std::optional<StoredRecord> record;
    RecordDatabaseLock lock;
    bool found = FindSelectedRecord();
    while (found) {
        record = StoredRecord{ReadField(6).toString(), ReadField(3).toString(),  ReadField(4).toString(),
                              ReadField(5).toString(), ReadField(8).toString(),  ReadField(9).toString(),
                              ReadField(11).toString()};
        found = SkipRecords(1) && FindRecord(MatchesSelectedRecordId);
    }
    return record;
}

} // namespace

void OnSnapshotClicked()
{
    RunSnapshot(nullptr);
}

SnapshotOutcome TakeSnapshot()
{
    SnapshotOutcome made;
    RunSnapshot(&made);
    return made;
}

void OnSnapshotWindowCreated()
{
    FocusUnit(Page(u"编辑框1"_qs));
    struct Caption {
        const char16_t *unit;
        const char16_t *key;
    };
    static const Caption captions[] = {
        {u"透明标签1", u"表头"}, {u"透明标签2", u"项目部"}, {u"标签1", u"sz1"}, {u"透明标签3", u"sz2"},
        {u"透明标签4", u"sz3"},  {u"透明标签8", u"sz4"},    {u"透明标签9", u"sz5"},
    };
    for (const Caption &c : captions)
        Page(QString::fromUtf16(c.unit))
            .setCaption(ReadIniText(SettingsFilePath(), u"界面"_qs, QString::fromUtf16(c.key)));
    Page(u"编辑框4"_qs).setContent(ReadIniText(SettingsFilePath(), u"1.0"_qs, u"工程名称"_qs));

    // The same key a selection change takes (the item's id), so a bracket in a title cannot
    // put another record on the page. Key and item text are read in one step, so that they
    // name the same item even for a snapshot run by a worker.
    QString key;
    QString itemText;
    RunOnUiThread([&] {
        const Unit tree = Main(u"树型框1"_qs);
        key = SelectedRecordKey();
        itemText = GetTreeItemText(tree, tree.currentIndex());
    });
    CurrentRecordKey = key;
    {
        const std::lock_guard lock(outcomeMutex);
        outcome.recordKey = key;
        outcome.itemText = itemText;
    }

    Page(u"编辑框1_工作情况"_qs).setFontSize(Main(u"编辑框1_工作情况"_qs).fontSize());
    Page(u"编辑框2_问题"_qs).setFontSize(Main(u"编辑框1_问题"_qs).fontSize());

    const std::optional<StoredRecord> record = FindStoredRecord();
    if (!record)
        return;
    Page(u"日期框1"_qs).setDateTime(ToDateTime(record->date));
    Page(u"编辑框1_工作情况"_qs).setContent(record->work);
    Page(u"编辑框2_问题"_qs).setContent(record->problems);
    Page(u"编辑框1_上报人"_qs).setContent(record->reporter);
    Page(u"编辑框1_天气"_qs).setContent(record->weather);
    Page(u"编辑框2_气温"_qs).setContent(record->temperature);
    Page(u"图片框2"_qs).setVisible(IsMailedFlag(record->mailed));
}

void SaveSnapshotPicture()
{
    const QByteArray picture = Snapshot(GetWindowHandle(SnapshotWindowName, u"图片框1"_qs), 0, 0);
    // Named after the record the page shows, whatever item a click made current meanwhile.
    QString itemText;
    {
        const std::lock_guard lock(outcomeMutex);
        itemText = outcome.itemText;
    }
    const QString title = TreeItemTitle(itemText);
    const QString folder = SnapshotFolder();
    const QString bmp = folder + u"\\临时图片.bmp"_qs;
    const QString mailPicture = MailPicturePath();
    MakeDirectory(folder);
    WriteBytesToFile(bmp, picture);
    bool mailPictureWritten = ConvertImageToPng(bmp, mailPicture, 24) == 1;
    // Read while the turn is held: a later snapshot rewrites the file, a mail ending removes it.
    std::optional<QByteArray> mailPictureBytes;
    if (mailPictureWritten) {
        mailPictureBytes = ReadBytesOfFile(mailPicture);
        mailPictureWritten = mailPictureBytes.has_value();
    }
    const bool ownPictureWritten =
        ConvertImageToPng(bmp, folder + u"\\"_qs + FileNameFromTitle(title) + u".png"_qs, 24) == 1;
    RemoveFile(bmp);
    {
        const std::lock_guard lock(outcomeMutex);
        outcome.mailPictureWritten = mailPictureWritten;
        outcome.mailPicture = mailPictureBytes.value_or(QByteArray());
    }
    // An older picture left under the mail's name would go out as this record's.
    if (!mailPictureWritten)
        RemoveFile(mailPicture);
    AppendEditText(Main(u"编辑框_日志"_qs),
                   mailPictureWritten && ownPictureWritten ? u"\r\n截图已完成！"_qs : u"\r\n截图失败！"_qs);
    DestroyWindowOrUnit(SnapshotWindowName);
}

void RemoveMailPicture()
{
    SnapshotTurn().Run([] {
        if (FileExists(MailPicturePath()))
            RemoveFile(MailPicturePath());
    });
}

void OnOpenSnapshotFolder()
{
    RunShellOperation(4, SnapshotFolder());
}
