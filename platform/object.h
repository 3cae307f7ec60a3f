#pragma once
// An object variable of the program: holds an outside object (a Word document) or nothing.
#include <QObject>

#include <memory>

namespace platform {

struct ObjectHolder {
    std::unique_ptr<QObject> object;
};

// Releases the object held, leaving the holder empty.
inline void ClearObject(ObjectHolder *holder)
{
    if (holder)
        holder->object.reset();
}

} // namespace platform
