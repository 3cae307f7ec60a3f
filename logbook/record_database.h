#pragma once
// The record database of the log book: created with its defaults on a first start, then opened.

// Creates the database, its password and the default settings when the database file is
// missing, then opens it. A database that cannot be created or opened is reported in the
// status log and in a message box; the file is never replaced.
void OpenRecordDatabase();
