#pragma once
// Mailing the selected record's picture.

// Clicked handler of the mail button: the send runs on a worker thread of its own.
void OnSendMailClicked();
void SendRecordMailThread();
// The whole send; sends run one at a time.
void SendRecordMail();
