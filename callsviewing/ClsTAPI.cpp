#include "callsviewing/ClsTAPI.h"

#include "common/RuntimeError.h"

namespace callsviewing {

namespace tel = platform::telephony;

namespace {
constexpr std::uint32_t DevCapsBufferSize = 2301;
constexpr std::uint32_t InitParamsSize = 24;
constexpr std::uint32_t UseHiddenWindow = 1;
constexpr int InvalidPropertyValue = 380;
} // namespace

ClsTAPI::ClsTAPI(platform::runtime::Runtime& runtime, const QString& appName) {
    if (!initialise(runtime, appName)) {
        // The first application is let go before the retry.
        shutdown();
        hiAPI_ = RetryHiAPI;
        if (!initialise(runtime, appName))
            shutdown();
    }
}

ClsTAPI::~ClsTAPI() {
    shutdown();
}

void ClsTAPI::shutdown() {
    if (lineApp_ != 0)
        tel::lineShutdown(lineApp_);
    // Zero marks the handle as released, so the destructor does nothing after the constructor has
    // already shut down.
    lineApp_ = 0;
}

bool ClsTAPI::initialise(platform::runtime::Runtime& runtime, const QString& appName) {
    tel::Record params(InitParamsSize);
    params.setWord(12, UseHiddenWindow);
    // The call may overwrite its version argument, so it gets a copy; hiAPI_ stays the upper limit
    // for the per-line negotiation below.
    std::uint32_t version = hiAPI_;
    modemCount_ = 0;
    // The program never opens a line here, so no message needs handling.
    const auto ignore = [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                           std::uint32_t, std::uint32_t) {};
    if (tel::lineInitializeEx(lineApp_, runtime, ignore, appName, modemCount_, version, &params) !=
        0) {
        lineApp_ = 0;
        modemCount_ = 0;
        return false;
    }
    // The application is open at this point although the result is false, so the caller has to run
    // shutdown before trying again.
    if (modemCount_ == 0)
        return false;
    versions_.assign(modemCount_, 0);
    for (std::uint32_t line = 0; line < modemCount_; ++line) {
        std::uint32_t negotiated = 0;
        tel::LineExtensionID extension{};
        if (tel::lineNegotiateAPIVersion(lineApp_, line, LowestAPI, hiAPI_, negotiated,
                                         extension) == 0)
            versions_[line] = negotiated;
    }
    currentLine_ = 0;
    readCaps();
    return true;
}

void ClsTAPI::setCurrentLineID(std::int32_t line) {
    if (line < 0 || line >= ModemCount())
        throw common::RuntimeError(InvalidPropertyValue, QStringLiteral("Invalid property value"));
    currentLine_ = line;
    readCaps();
}

std::uint32_t ClsTAPI::NegotiatedAPIVersion() const {
    if (currentLine_ < 0 || static_cast<std::size_t>(currentLine_) >= versions_.size())
        return 0;
    return versions_[static_cast<std::size_t>(currentLine_)];
}

// Clears capsRead_ first so that each early exit reports failure. modemName_ keeps its previous
// text then, which is why capsRead must be checked before the name is used.
void ClsTAPI::readCaps() {
    capsRead_ = false;
    tel::Record caps(DevCapsBufferSize);
    if (tel::lineGetDevCaps(lineApp_, static_cast<std::uint32_t>(currentLine_),
                            NegotiatedAPIVersion(), 0, caps) != 0)
        return;
    try {
        // Offset zero means the line supplies no name; that still counts as read, so such a line
        // is listed with an empty name.
        if (caps.word(tel::LineDevCapsLayout::LineNameOffset) == 0) {
            modemName_.clear();
            capsRead_ = true;
            return;
        }
        QByteArray name = caps.field(tel::LineDevCapsLayout::LineNameSize,
                                     tel::LineDevCapsLayout::LineNameOffset);
        // A size that counts the terminating zero leaves it out of the name.
        while (name.endsWith('\0'))
            name.chop(1);
        modemName_ = QString::fromLatin1(name);
        capsRead_ = true;
    } catch (const common::RuntimeError&) {
        // A name field pointing outside the record reads as unreadable capabilities.
    }
}

QList<ModemEntry> listModems(platform::runtime::Runtime& runtime, const QString& appName,
                             std::int32_t* lineCount) {
    ClsTAPI tapi(runtime, appName);
    if (lineCount)
        *lineCount = tapi.ModemCount();
    QList<ModemEntry> modems;
    for (std::int32_t line = 0; line < tapi.ModemCount(); ++line) {
        tapi.setCurrentLineID(line);
        if (tapi.NegotiatedAPIVersion() != 0 && tapi.capsRead())
            modems.push_back({tapi.ModemName(), line});
    }
    return modems;
}

} // namespace callsviewing
