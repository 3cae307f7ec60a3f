#pragma once
// The snapshot page and the PNG picture of the selected record.
#include <QString>

// Saves the picture of the current tree item's record. Safe to call from a worker thread:
// it returns once "\截图备份\临时图片.png" is written (or the failure logged) and the page's
// close is requested. A second start while one runs waits its turn (on the user-interface
// thread, while its own snapshot waits for the page, it runs right after that one).
void OnSnapshotClicked();
void OnSnapshotWindowCreated();
void SaveSnapshotPicture();
void OnOpenSnapshotFolder();

// What one snapshot made, so that a mail names and flags the record its picture shows even
// when the selection changes during the page's wait.
struct SnapshotOutcome {
    bool mailPictureWritten = false; // "\截图备份\临时图片.png" held this page
    QByteArray mailPicture;          // what it held, read before any later snapshot
    QString recordKey;               // the record the page was filled for
    QString itemText;                // the text of the tree item current at that moment
};
// OnSnapshotClicked, telling what it made: nothing when no item was current, or when, on the
// user-interface thread inside that thread's own snapshot, it had to wait for that one to end.
SnapshotOutcome TakeSnapshot();
// Removes "\截图备份\临时图片.png", never while a snapshot writes or reads it.
void RemoveMailPicture();
