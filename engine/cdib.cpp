#include "engine/cdib.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace engine {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Field offsets of the information header.
constexpr int InfoSize = 0, InfoWidth = 4, InfoHeight = 8, InfoPlanes = 12, InfoBitCount = 14,
              InfoCompression = 16, InfoSizeImage = 20, InfoXPPM = 24, InfoYPPM = 28,
              InfoClrUsed = 32, InfoClrImportant = 36;
// ... and of the file header.
constexpr int FileType_ = 0, FileSize = 2, FileOffBits = 10;

// Does no bounds check: the caller must have made sure that four bytes exist at the offset.
std::int32_t read32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}
std::int16_t read16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::int16_t>(bytes.constData() + offset);
}

// Bytes 6 to 9, between the file size and the bit offset, stay zero.
QByteArray fileHeaderFor(std::int32_t fileSize, std::int32_t bitOffset) {
    QByteArray header(cdib::FileHeaderSize, '\0');
    qToLittleEndian<std::int16_t>(cdib::BitmapFileType, header.data() + FileType_);
    qToLittleEndian<std::int32_t>(fileSize, header.data() + FileSize);
    qToLittleEndian<std::int32_t>(bitOffset, header.data() + FileOffBits);
    return header;
}

} // namespace

bool cdib::reject(const QString& text, bool critical) {
    readProblem_ = BitmapFileProblem{text, critical};
    return false;
}

bool cdib::CreateFromFile(const QString& FileName) {
    readProblem_.reset();
    const QFileInfo info(FileName);
    if (!info.exists() || !info.isFile())
        return reject(QStringLiteral("File does not exist:") + LineBreak + FileName, true);
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::PermissionsError)
            return reject(QStringLiteral("File is locked - cannot access:") + LineBreak + FileName,
                          true);
        return reject(file.errorString(), false);
    }
    const QString unsupported =
        QStringLiteral("File is not a supported bitmap format:") + LineBreak + FileName;
    const qint64 length = file.size();
    const QByteArray fileHeader = file.read(FileHeaderSize);
    if (fileHeader.size() < FileHeaderSize || read16(fileHeader, FileType_) != BitmapFileType)
        return reject(unsupported, false);
    const QByteArray infoHeader = file.read(InfoHeaderSize);
    const std::int32_t bitOffset = read32(fileHeader, FileOffBits);
    const std::int32_t sizeImage =
        infoHeader.size() == InfoHeaderSize ? read32(infoHeader, InfoSizeImage) : -1;
    // The headers must describe bytes the file really holds before anything is allocated.
    if (sizeImage < 0 || bitOffset < FileHeaderSize + InfoHeaderSize ||
        qint64(bitOffset) + sizeImage > length)
        return reject(unsupported, false);
    QByteArray bits;
    QByteArray headerBytes;
    if (!file.seek(bitOffset) || (bits = file.read(sizeImage)).size() != sizeImage ||
        !file.seek(FileHeaderSize) ||
        (headerBytes = file.read(bitOffset - FileHeaderSize)).size() != bitOffset - FileHeaderSize)
        return reject(file.errorString(), false);
    fileHeader_ = fileHeader;
    infoHeader_ = infoHeader;
    bits_ = bits;
    headerBytes_ = headerBytes;
    return true;
}

// The caller must pass at least 40 readable bytes, followed by as many pixel bytes as the header's
// image size field says; nothing here can check that length.
bool cdib::CreateFromPackedDIBPointer(const std::uint8_t* pointer) {
    if (!pointer)
        return false;
    std::memcpy(infoHeader_.data(), pointer, InfoHeaderSize);
    // SizeImage reads infoHeader_, so the copy above has to come first.
    const std::int32_t sizeImage = SizeImage();
    if (sizeImage <= 0)
        return false;
    // This constructor copies the bytes, so the caller's memory is not needed after the return.
    bits_ = QByteArray(reinterpret_cast<const char*>(pointer) + InfoHeaderSize, sizeImage);
    headerBytes_ = infoHeader_;
    // A packed bitmap has no file header, so one is made for WriteToFile: 1000 pixel bytes give a
    // file size of 1054 and a bit offset of 54.
    fileHeader_ =
        fileHeaderFor(sizeImage + FileHeaderSize + InfoHeaderSize, FileHeaderSize + InfoHeaderSize);
    return true;
}

bool cdib::WriteToFile(const QString& FileName) const {
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The chain stops at the first short write, and flush brings out errors that buffering would
    // hide until later. The outcome is kept before close, and error is read after it to catch a
    // failure in closing.
    const bool written = file.write(fileHeader_) == fileHeader_.size() &&
                         file.write(headerBytes_) == headerBytes_.size() &&
                         file.write(bits_) == bits_.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

std::int32_t cdib::BytesPerScanLine() const {
    // Counts in bits, so depths below 8 work too: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8
    // bytes.
    const std::int64_t bits = std::int64_t(BitCount()) * width();
    return std::int32_t((bits + 31) / 32 * 4);
}

// infoHeader_ has 40 bytes from construction on, so getters on an unfilled bitmap read zeros.
std::int32_t cdib::info32(int offset) const {
    return read32(infoHeader_, offset);
}
std::int16_t cdib::info16(int offset) const {
    return read16(infoHeader_, offset);
}

std::int32_t cdib::BitCount() const {
    return info16(InfoBitCount);
}
std::int32_t cdib::height() const {
    return info32(InfoHeight);
}
std::int32_t cdib::width() const {
    return info32(InfoWidth);
}
std::int32_t cdib::Compression() const {
    return info32(InfoCompression);
}
std::int32_t cdib::SizeInfoHeader() const {
    return info32(InfoSize);
}
std::int32_t cdib::SizeImage() const {
    return info32(InfoSizeImage);
}
std::int32_t cdib::Planes() const {
    return info16(InfoPlanes);
}
std::int32_t cdib::ClrImportant() const {
    return info32(InfoClrImportant);
}
std::int32_t cdib::ClrUsed() const {
    return info32(InfoClrUsed);
}
std::int32_t cdib::XPPM() const {
    return info32(InfoXPPM);
}
std::int32_t cdib::YPPM() const {
    return info32(InfoYPPM);
}
std::int32_t cdib::FileType() const {
    return read16(fileHeader_, FileType_);
}
// Gives the file size field as stored, not the 14-byte length of the header; loading does not
// compare it with the real file length.
std::int32_t cdib::SizeFileHeader() const {
    return read32(fileHeader_, FileSize);
}
std::int32_t cdib::BitOffset() const {
    return read32(fileHeader_, FileOffBits);
}

const std::uint8_t* cdib::PointerToBits() const {
    // constData of an empty QByteArray is not null, so emptiness needs its own test.
    return bits_.isEmpty() ? nullptr : reinterpret_cast<const std::uint8_t*>(bits_.constData());
}
const std::uint8_t* cdib::PointerToBitmapInfo() const {
    return headerBytes_.isEmpty() ? nullptr
                                  : reinterpret_cast<const std::uint8_t*>(headerBytes_.constData());
}
std::int32_t cdib::SizeBitmapInfo() const {
    return std::int32_t(headerBytes_.size());
}

} // namespace engine
