#pragma once
// The snapshot page and the PNG picture of the selected record.
#include "platform/window.h"

inline const QString SnapshotWindowName = QStringLiteral("SnapshotWindow");

platform::WindowTemplate SnapshotWindowTemplate();
QVector<platform::Binding> SnapshotBindings();

void OnSnapshotClicked();
