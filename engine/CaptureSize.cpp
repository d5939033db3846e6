#include "engine/CaptureSize.h"

#include <array>
#include <utility>

namespace engine {

namespace {

constexpr std::array<std::pair<std::int16_t, std::int16_t>, 6> SizeTable{
    {{80, 60}, {88, 72}, {160, 120}, {176, 144}, {320, 240}, {352, 288}}};
constexpr std::pair<std::int16_t, std::int16_t> OtherSize{160, 120};
// Only the first five sizes are offered in the list.
constexpr std::size_t ListedSizes = 5;

// The position is the code, so reordering or inserting a width changes the codes of the others.
constexpr std::array<std::int16_t, 7> CodedWidths{80, 88, 160, 176, 320, 352, 640};
constexpr std::int16_t OtherWidthCode = 7;

} // namespace

std::int16_t GridStepForWidth(std::int16_t width) {
    return width < 180 ? 8 : 16;
}

std::int16_t SizeCodeForWidth(std::int16_t width) {
    for (std::size_t code = 0; code < CodedWidths.size(); ++code)
        if (CodedWidths[code] == width)
            return std::int16_t(code);
    return OtherWidthCode;
}

std::int16_t VideoSizeN(const CaptureCameraLink& camera) {
    // The surface width taken as a 16-bit value, as the remote viewers get it.
    return SizeCodeForWidth(static_cast<std::int16_t>(camera.getSizeX()));
}

QStringList CaptureSize::sizeListTexts() {
    QStringList texts;
    for (std::size_t i = 0; i < ListedSizes; ++i)
        texts << QStringLiteral("%1X%2").arg(SizeTable[i].first).arg(SizeTable[i].second);
    return texts;
}

void CaptureSize::SetCaptureSize(std::int16_t index) {
    // The index is tested for a negative value before the cast to unsigned. Index 4 gives 320 x
    // 240 with step 16; index -1 or 7 gives 160 x 120 with step 8.
    const auto size = index >= 0 && std::size_t(index) < SizeTable.size()
                          ? SizeTable[std::size_t(index)]
                          : OtherSize;
    width_ = size.first;
    height_ = size.second;
    detectStep_ = GridStepForWidth(width_);
}

void CaptureSize::sizeChosen(std::int16_t index, CaptureSizeMainWindowLink& host) {
    if (!host.isLoaded())
        return;
    SetCaptureSize(index);
    host.setVideoTimerEnabled(false);
    host.SaveMainSettings();
    host.ShowMess(QStringLiteral("Please Restart !!"));
}

} // namespace engine
