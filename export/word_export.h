#pragma once
// The record page written to a Word document in the folder 导出文档 beside the program.
#include "platform/window.h"

#include <QByteArray>
#include <QString>

QVector<platform::Binding> WordExportBindings();

// Clicked handler of 图形按钮4_word文档: what the page shows now, saved or not, goes into
// the document named after the current tree item.
void ExportRecordToWord();
// Everything below the heading; the document is open and the heading typed.
void WriteWordBody();

// The empty document every export starts from.
QByteArray BlankWordTemplate();
// A record's title as a file name that stays in its folder and that every file system
// takes: no separators, reserved characters, control characters or dot runs, not empty,
// at most 200 UTF-8 bytes. Chinese text is kept.
QString DocumentFileTitle(const QString &title);
