#pragma once
// The program's picture constants (PNG data), named by what they show.
#include <QByteArray>
#include <QString>

#include <array>

struct ButtonPictures {
    QByteArray normal;
    QByteArray hover;
    QByteArray pressed;
};

const QByteArray &BookCoverPicture(); // the book with grey pages
const QByteArray &BookPagesPicture(); // the book with white pages
const ButtonPictures &OpenBookPictures();
const ButtonPictures &CloseBookPictures();
const ButtonPictures &UnlockedPadlockPictures();
const ButtonPictures &LockedPadlockPictures();
const std::array<QByteArray, 3> &SignalBarPictures();

// Equality of two byte sets: same length and, for a non-zero length, the same bytes in order.
bool BytesEqual(const QByteArray &a, const QByteArray &b);
