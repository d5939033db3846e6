#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace engine {

// One byte per pixel of a camera's frame, rows bottom-up like the frame: a byte of 1 excludes
// the pixel from motion detection, any other value watches it.
class DetectionMask {
public:
    static constexpr std::uint8_t Excluded = 1;

    // Sizes the mask anew, every byte 0.
    void reset(int width, int height);
    bool isSized() const { return sized_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Unchecked: the caller keeps (x, y) inside the mask.
    bool excludes(int x, int y) const {
        return static_cast<std::uint8_t>(bytes_[y * width_ + x]) == Excluded;
    }
    // Checked: throw common::RuntimeError outside the mask.
    std::uint8_t at(int x, int y) const;
    void set(int x, int y, std::uint8_t value);

    // Fills the mask from the file when it holds exactly width x height bytes. A file of another
    // length is deleted; then, as when the file is missing or unreadable, the mask is all 0.
    void load(const QString& path);
    // Writes the mask bytes, x fastest and row 0 first, through a temporary file, so a failed
    // write keeps the old file. A mask that was never sized writes nothing: a missing file is
    // created empty and an existing one is left alone. Failures are ignored.
    void save(const QString& path) const;

    const QByteArray& bytes() const { return bytes_; }

private:
    void clear();

    bool sized_ = false;
    int width_ = 0;
    int height_ = 0;
    QByteArray bytes_;
};

} // namespace engine
