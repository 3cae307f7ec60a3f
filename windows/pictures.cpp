#include "windows/pictures.h"

#include "platform/window.h"

namespace {
ButtonPictures Load(const QString &stem)
{
    return {platform::AssetBytes(stem + QStringLiteral("_normal.png")),
            platform::AssetBytes(stem + QStringLiteral("_hover.png")),
            platform::AssetBytes(stem + QStringLiteral("_pressed.png"))};
}
} // namespace

const QByteArray &BookCoverPicture()
{
    static const QByteArray bytes = platform::AssetBytes(QStringLiteral("book_cover.png"));
    return bytes;
}

const QByteArray &BookPagesPicture()
{
    static const QByteArray bytes = platform::AssetBytes(QStringLiteral("book_pages.png"));
    return bytes;
}

const ButtonPictures &OpenBookPictures()
{
    static const ButtonPictures pictures = Load(QStringLiteral("open"));
    return pictures;
}

const ButtonPictures &CloseBookPictures()
{
    static const ButtonPictures pictures = Load(QStringLiteral("close"));
    return pictures;
}

const ButtonPictures &UnlockedPadlockPictures()
{
    static const ButtonPictures pictures = Load(QStringLiteral("padlock_unlocked"));
    return pictures;
}

const ButtonPictures &LockedPadlockPictures()
{
    static const ButtonPictures pictures = Load(QStringLiteral("padlock_locked"));
    return pictures;
}

const std::array<QByteArray, 3> &SignalBarPictures()
{
    static const std::array<QByteArray, 3> pictures{platform::AssetBytes(QStringLiteral("signal_1.png")),
                                                    platform::AssetBytes(QStringLiteral("signal_2.png")),
                                                    platform::AssetBytes(QStringLiteral("signal_3.png"))};
    return pictures;
}

bool BytesEqual(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && (a.isEmpty() || std::equal(a.cbegin(), a.cend(), b.cbegin()));
}
