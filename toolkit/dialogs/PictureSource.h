#pragma once

#include "picture/Picture.h"

#include <QString>
#include <functional>

namespace toolkit {

// How the background and the open-picture preview read a picture file:
// picture::loadPictureFile, unless a test has put in a stand-in (a file
// system that answers slowly, or not at all).
class PictureSource {
public:
    using Load = std::function<picture::Picture(const QString& fileName, int coverSide)>;

    // The function to read with, taken on the windows' thread when a load
    // starts and called on the load's own thread.
    static Load load();
    // Puts a stand-in in; an empty function puts picture::loadPictureFile back.
    static void setLoad(Load load);
};

} // namespace toolkit
