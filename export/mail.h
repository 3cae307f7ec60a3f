#pragma once
// Mailing the selected record's picture.

// Clicked handler of the mail button: the send runs on a worker thread of its own.
void OnSendMailClicked();
void SendRecordMailThread();
// The whole send. The record, its picture and the address are taken at once; then the sends
// run one at a time, each asking for its own confirmation.
void SendRecordMail();
// The book closes: an open confirmation, and any asked for later, is answered as cancel, and
// a send already confirmed ends and flags its record before this returns.
void EndMailsForClose();
// A new book may mail again.
void AllowMails();
