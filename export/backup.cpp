#include "export/backup.h"

QVector<platform::Binding> BackupBindings()
{
    return {};
}
