/*
 * Gives the function reads use: whatever setLoad last put in, or a call to
 * picture::loadPictureFile while that is empty.
 */
#include "toolkit/dialogs/PictureSource.h"

#include "picture/PictureLoader.h"

namespace toolkit {

namespace {
PictureSource::Load& standIn() {
    static PictureSource::Load load;
    return load;
}
} // namespace

PictureSource::Load PictureSource::load() {
    if (standIn())
        return standIn();
    return [](const QString& fileName, int coverSide) {
        return picture::loadPictureFile(fileName, coverSide);
    };
}

// Moving in an empty function makes load() fall back to the loader again.
void PictureSource::setLoad(Load load) {
    standIn() = std::move(load);
}

} // namespace toolkit
