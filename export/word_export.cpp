#include "export/word_export.h"

QVector<platform::Binding> WordExportBindings()
{
    return {};
}
