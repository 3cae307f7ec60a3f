/*
 * Finds the record behind the current tree item and shows it on the main page and, when that
 * window exists, in the editor window. A selection change stores the item's key in
 * CurrentRecordKey, and the search reads the key from there, not from the tree. The database
 * position is shared too, so finding a record and reading its fields happen under one lock.
 */
#include "logbook/record_page.h"

#include "app/globals.h"
#include "logbook/tree_text.h"
#include "logbook/weather.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/text.h"
#include "platform/window.h"
#include "settings/settings_file.h"
#include "app/window_units.h"

using namespace platform;

namespace {

// Some control names, such as 日期框1, exist in both windows; the window name decides which one is
// meant.
Unit Editor(const QString &name)
{
    return Unit(SettingsWindowName, name);
}

// A copy of the fields, so the controls can be filled after the database lock is released.
struct PageRecord {
    QString title, work, problems, reporter, date, weather, temperature, recipient, mailed;
};

} // namespace

QString SelectedRecordKey()
{
    const Unit tree = Main(u"树型框1"_qs);
    const int index = tree.currentIndex();
    // The item's value is its record's id; a title with brackets of its own cannot steer
    // the key the way the text between the first "[" and "]" could.
    if (index >= 0)
        return ToText(GetTreeItemData(tree, index));
    return TextBetween(GetTreeItemText(tree, index), u"["_qs, u"]"_qs, 0);
}

// Only the exact text "0" counts as not mailed besides the empty one: "00" or a blank gives true.
bool IsMailedFlag(const QString &flag)
{
    return !(flag == u"0"_qs || flag.isEmpty());
}

bool MatchesSelectedRecordId()
{
    return ToText(ReadField(7).toInt()) == CurrentRecordKey.value_or(QString());
}

bool FindSelectedRecord()
{
    // Callers already hold this lock when they get here, so it must allow the same thread to take
    // it again.
    RecordDatabaseLock lock;
    GoToFirstRecord();
    // A key that is an id as ToText writes it matches exactly the records with that id, which
    // the index finds; any other key takes the walk, so the answer is the walk's either way.
    const QString key = CurrentRecordKey.value_or(QString());
    // "7" converts to 7 and back to "7", so the index is used. "007" comes back as "7" and takes
    // the walk, as does a key that is no number.
    bool isNumber = false;
    const int id = key.toInt(&isNumber);
    if (isNumber && ToText(id) == key)
        return FindRecordWithNumber(7, id);
    return FindRecord(MatchesSelectedRecordId);
}

void OnTreeSelectionChanged()
{
    const Unit tree = Main(u"树型框1"_qs);
    const int index = tree.currentIndex();
    // Must be set before FindSelectedRecord, which searches for this key.
    CurrentRecordKey = SelectedRecordKey();

    std::optional<PageRecord> record;
    {
        RecordDatabaseLock lock;
        if (FindSelectedRecord()) {
            // The values follow the member order of PageRecord; field 2, the parent, and field 7,
            // the id, are left out.
            record = PageRecord{ReadField(1).toString(), ReadField(3).toString(), ReadField(4).toString(),
                                ReadField(5).toString(), ReadField(6).toString(), ReadField(8).toString(),
                                ReadField(9).toString(),  ReadField(10).toString(), ReadField(11).toString()};
        }
    }
    const bool editorLoaded = IsCreated(SettingsWindowName);
    // When no record is found, the controls filled here and CurrentRecipient keep their previous
    // values.
    if (record) {
        Main(u"日期框1"_qs).setDateTime(ToDateTime(record->date));
        Main(u"编辑框1_工作情况"_qs).setContent(record->work);
        Main(u"编辑框1_问题"_qs).setContent(record->problems);
        Main(u"编辑框1_上报人"_qs).setContent(record->reporter);
        Main(u"编辑框1_天气"_qs).setContent(record->weather);
        Main(u"编辑框2_气温"_qs).setContent(record->temperature);
        Main(u"编辑框2_收件人"_qs).setContent(record->recipient);
        Main(u"图片框2"_qs).setVisible(IsMailedFlag(record->mailed));
        CurrentRecipient = record->recipient;
        if (editorLoaded) {
            Editor(u"日期框1"_qs).setDateTime(ToDateTime(record->date));
            Editor(u"编辑框1_工作情况"_qs).setContent(record->work);
            Editor(u"编辑框1_问题"_qs).setContent(record->problems);
            Editor(u"编辑框1_上报人"_qs).setContent(record->reporter);
            Editor(u"编辑框1_标题"_qs).setContent(record->title);
            Editor(u"编辑框10"_qs).setContent(record->weather);
            Editor(u"编辑框11"_qs).setContent(record->temperature);
            Editor(u"编辑框7"_qs).setContent(ReadIniText(SettingsFilePath(), u"界面"_qs, u"sz4"_qs));
            Editor(u"编辑框12"_qs).setContent(ReadIniText(SettingsFilePath(), u"界面"_qs, u"sz5"_qs));
            Editor(u"选择框1"_qs).setChecked(IsMailedFlag(record->mailed));
        }
    }
    if (!ShowWeatherIcon(Main(u"编辑框1_天气"_qs).content()) && editorLoaded)
        ShowWeatherIcon(Editor(u"编辑框10"_qs).content());
    // The index counts from 0: item 4 of 12 shows 共5/12记录, and no current item (-1) shows 0 as the
    // position.
    Main(u"透明标签6"_qs).setCaption(u"共"_qs + ToText(index + 1) + u"/"_qs + ToText(GetTreeItemCount(tree)) +
                                      u"记录"_qs);
}
