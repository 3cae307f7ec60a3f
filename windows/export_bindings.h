#pragma once
// MainWindow's bindings of the snapshot, picture-folder, mail, Word and backup buttons.
#include "platform/window.h"

QVector<platform::Binding> SnapshotBindings();
QVector<platform::Binding> MailBindings();
QVector<platform::Binding> WordExportBindings();
QVector<platform::Binding> BackupBindings();
