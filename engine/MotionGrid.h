#pragma once

#include "engine/DetectionMask.h"
#include "platform/capture/StillGrabber.h"

#include <cstdint>
#include <vector>

namespace engine {

// The reference luminance of a sparse grid of sample points and the scan that compares a frame
// with it. Grid points are (S, S), (S, 2S), ... inside the frame: column 0 and row 0 never are.
// A point or neighbour outside the grid's or the mask's size (they keep the size of the last
// resize) or under the mask is passed over, so a frame larger than the grid is read only where
// the grid reaches.
class MotionGrid {
public:
    struct Settings {
        int step = 4;
        int maxColorDiff = 0;
        bool compareFirst = false;
    };

    // Sizes the grid anew, every reference 0.
    void reset(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Checked: throws common::RuntimeError outside the grid.
    std::int16_t reference(int x, int y) const;

    // Takes the frame's luminance as the reference of every watched grid point.
    void fill(const platform::capture::GrabbedFrame& frame, const DetectionMask& mask, int step);

    // One scan: the motion level, 0 when no watched grid point changed by more than
    // maxColorDiff, else 1 + the most changed neighbours found around a changed point (up to 9).
    // Unless compareFirst, a changed point takes its new value as its reference.
    std::int16_t scan(const platform::capture::GrabbedFrame& frame, const DetectionMask& mask,
                      const Settings& settings);

    // How many of the 8 neighbours at distance step differ from the reference of (x, y) by more
    // than maxColorDiff. Throws common::RuntimeError when (x, y) lies outside the grid.
    std::int16_t changedNeighbours(const platform::capture::GrabbedFrame& frame,
                                   const DetectionMask& mask, const Settings& settings, int x,
                                   int y) const;

    // 28 B + 150 G + 77 R: 255 times the luminance.
    static int weightedSum(const std::uint8_t* bgr) {
        return 28 * bgr[0] + 150 * bgr[1] + 77 * bgr[2];
    }
    // The luminance rounded to the nearest integer (a sum over 255 is never an exact half).
    static int roundedLuminance(const std::uint8_t* bgr) { return (weightedSum(bgr) + 127) / 255; }

private:
    bool watched(const DetectionMask& mask, int x, int y) const {
        return x < width_ && y < height_ && mask.contains(x, y) && !mask.excludes(x, y);
    }
    // Lays the compact references out for the step; references of other points stay in the
    // full-frame copy, so a change of step finds them as they were.
    void useStep(int step);
    // The reference of the point (column S, row S) of step_ S; column and row count from 1.
    std::int16_t& point(int column, int row) {
        return points_[static_cast<std::size_t>(row - 1) * columns_ + column - 1];
    }
    std::int16_t point(int column, int row) const {
        return points_[static_cast<std::size_t>(row - 1) * columns_ + column - 1];
    }
    std::int16_t* pointRow(int y) {
        return points_.data() + static_cast<std::size_t>(y / step_ - 1) * columns_;
    }

    int width_ = 0;
    int height_ = 0;
    // One reference per pixel, up to date except at the points of step_.
    std::vector<std::int16_t> full_;
    // The references of the points (S, S) to (columns_ S, rows_ S) of step_ S, row by row: the
    // scan reads these only.
    int step_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<std::int16_t> points_;
    // The columns of one row's changed points, kept between scans.
    std::vector<int> changed_;
};

} // namespace engine
