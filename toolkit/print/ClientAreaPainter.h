#pragma once

class QPainter;
class QWidget;

namespace toolkit {

// Draws a window's client area as it shows on screen onto `painter`, whose
// coordinates are the window's own pixels (the design's 96 to the inch): on
// the window's background colour, each shown element in stacking order,
// clipped to its own rectangle and its parents'. Hidden elements are left
// out; windows that lie over it on screen never appear. It draws on any
// device (a printer, a PDF, an image) at the device's resolution:
//  - texts as text, laid out as on screen (the same line breaks, the same
//    places for every letter), a text column showing only the lines in view;
//  - shapes as paths;
//  - pictures as images at their own resolution (a picture larger than its
//    place at kMaxPictureDpi at that size), metafiles as they play;
//  - a widget it does not know is imaged at the device's resolution, at most
//    kMaxRenderDpi; it throws "Out of memory" when that image would not fit.
void paintClientArea(QPainter& painter, QWidget& window);

inline constexpr int kMaxPictureDpi = 600;

} // namespace toolkit
