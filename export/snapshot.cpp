#include "export/snapshot.h"

platform::WindowTemplate SnapshotWindowTemplate()
{
    platform::WindowTemplate t;
    t.window.name = SnapshotWindowName;
    return t;
}

QVector<platform::Binding> SnapshotBindings()
{
    return {};
}

void OnSnapshotClicked() {}
