#pragma once
// Adding months and days, deleting the selected record, and the tree's popup menu.

void OnTreeItemRightClicked();
void OnTreeRightButtonUp();
void AddMonthRecord();
void OnAddDay();
void OnCreateRecord();
void OnRecordDateChanged();
void OnDeleteRecord();
