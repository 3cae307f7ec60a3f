#pragma once
// The record page: the record of the current tree item.
#include <QString>

void OnTreeSelectionChanged();
// Find condition: the current record's id equals CurrentRecordKey.
bool MatchesSelectedRecordId();
// The mailed rule: any 已电邮 text but "0" and the empty text means mailed.
bool IsMailedFlag(const QString &flag);
// GoToFirstRecord, then FindRecord with MatchesSelectedRecordId. Hold a RecordDatabaseLock
// across this and the reads or writes that follow.
bool FindSelectedRecord();
// The key of the selected record for the tree's current item: the id the item carries as
// its value ("获取失败" when no item is current).
QString SelectedRecordKey();
