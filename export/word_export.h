#pragma once
// The record page written to a Word document in the folder 导出文档 beside the program.

#include <QByteArray>
#include <QString>

// Clicked handler of 图形按钮4_word文档: what the page shows now, saved or not, goes into
// the document named after the current tree item.
void ExportRecordToWord();
// Everything below the heading; the document is open and the heading typed.
void WriteWordBody();

// The empty document every export starts from.
QByteArray BlankWordTemplate();
