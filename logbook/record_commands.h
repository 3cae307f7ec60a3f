#pragma once
// Adding months and days, deleting the selected record, and the tree's popup menu.

void OnTreeItemRightClicked();
void OnTreeRightButtonUp();
void AddMonthRecord();
void OnAddDay();
void OnCreateRecord();
void OnRecordDateChanged();
void OnDeleteRecord();

// The recipient field holds the whole address list, every other text field 20 bytes: an
// address cut short would become the next mail's recipient. Call under a RecordDatabaseLock
// before writing the field; false, with the database's reason, when it cannot be widened.
bool KeepRecipientWhole();
