#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace engine {

// Why a BMP file could not be taken: the message text for the window to show, critical for a
// missing or locked file, information otherwise.
struct BitmapFileProblem {
    QString text;
    bool critical = false;
};

// A device-independent bitmap in the layouts of a BMP file: file header, information header
// (with any colour table) and pixel bytes. Filled from a BMP file or a packed bitmap in memory,
// written back as a BMP file.
class cdib {
public:
    static constexpr std::int32_t FileHeaderSize = 14;
    static constexpr std::int32_t InfoHeaderSize = 40;
    static constexpr std::int16_t BitmapFileType = 19778; // "BM"

    // False when the file cannot be taken; readProblem() then tells why.
    bool CreateFromFile(const QString& FileName);
    // Why the last CreateFromFile failed; empty after one that succeeded.
    const std::optional<BitmapFileProblem>& readProblem() const { return readProblem_; }
    // A packed bitmap: an information header immediately followed by the pixel bytes.
    bool CreateFromPackedDIBPointer(const std::uint8_t* pointer);
    // Writes a BMP file, replacing any file of that name; false when it cannot be written.
    bool WriteToFile(const QString& FileName) const;

    // One pixel row padded to a multiple of 4 bytes.
    std::int32_t BytesPerScanLine() const;

    std::int32_t BitCount() const;
    std::int32_t height() const;
    std::int32_t width() const;
    std::int32_t Compression() const;
    std::int32_t SizeInfoHeader() const;
    std::int32_t SizeImage() const;
    std::int32_t Planes() const;
    std::int32_t ClrImportant() const;
    std::int32_t ClrUsed() const;
    std::int32_t XPPM() const;
    std::int32_t YPPM() const;
    std::int32_t FileType() const;
    std::int32_t SizeFileHeader() const;
    std::int32_t BitOffset() const;

    // Null while empty.
    const std::uint8_t* PointerToBits() const;
    const std::uint8_t* PointerToBitmapInfo() const;
    std::int32_t SizeBitmapInfo() const;

private:
    std::int32_t info32(int offset) const;
    std::int16_t info16(int offset) const;
    bool reject(const QString& text, bool critical);

    std::optional<BitmapFileProblem> readProblem_;
    QByteArray fileHeader_ = QByteArray(FileHeaderSize, '\0');
    QByteArray infoHeader_ = QByteArray(InfoHeaderSize, '\0');
    QByteArray bits_;
    QByteArray headerBytes_;
};

} // namespace engine
