#pragma once
// The record tree: months and days rebuilt whole from the record database.

// Rebuilds the tree and refreshes the page captions and the four mail and project texts.
// Rebuilds run one at a time; the records are read in one consistent pass. On the
// user-interface thread it handles events while it works; a rebuild asked for there meanwhile
// runs right after it, and the call that asked returns at once.
void LoadRecordTree();
// Entry of a rebuild's worker thread.
void LoadRecordTreeThread();
void PlayTallAnimation();
void PlaySmallAnimation();
// ItemExpanding handler: pictures by depth for the whole tree; the item expands.
bool RefreshTreeImages(int item);
