/*
 * Carries out telephony operations on the handles, flags and lists in the shared TelephonyState
 * and writes back what changed. Start-up fills the application handles, opening a line or phone
 * with them yields the device handles, and dialing stores the call handle that the drop, digit and
 * caller-information calls then use. Service calls run inside trapped, so an exception ends in a
 * failure box and a fallback value, while error codes are judged by the wrapper itself. Answers of
 * variable length are fetched with readWhole and cut out with GetVarInfo. Failed dialing and
 * caller details are queued on the callback form when one is set.
 */
#include "voicemodem/GoldSubs.h"

#include "common/Conversions.h"
#include "common/RuntimeError.h"
#include "voicemodem/CallBackForm.h"
#include "voicemodem/Locations.h"

namespace voicemodem {

namespace tel = platform::telephony;
using tel::Record;

namespace {

constexpr std::uint32_t OwnerAndMonitor =
    tel::LINECALLPRIVILEGE_OWNER | tel::LINECALLPRIVILEGE_MONITOR;

// Basic Trim: blanks only.
QString trimBlanks(const QString& text) {
    // first and last bound a half-open range. For "  44 " (5 characters) first stops at 2 and last
    // at 4, so mid(2, 2) gives "44". A text of blanks alone ends with first equal to last and
    // gives an empty text. Tabs stay.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

// Both arguments are kept as references, so the state and the dialogs must outlive this object.
GoldSubs::GoldSubs(TelephonyState& state, LineDeckDialogs& dialogs)
    : state_(state), dialogs_(dialogs) {}

void GoldSubs::failureBox(const QString& procedure) {
    dialogs_.messageBox(product::failureBoxTitle(), product::failureBoxText(procedure));
}

QString GoldSubs::Clean(const QString& text) {
    QString cleaned = text;
    // Zeros are taken out wherever they stand; the text is not cut at the first one, so characters
    // behind a zero move up and stay.
    cleaned.remove(QChar(u'\0'));
    return cleaned;
}

QString GoldSubs::GetVarInfo(const Record& record, std::size_t sizeWord, std::size_t offsetWord,
                             std::size_t fixedSize) {
    return trapped("GetVarInfo", QString(), [&] {
        // Widened to 64 signed bits so that size - 1 and the distance to the record's end cannot
        // wrap round.
        const std::int64_t size = record.word(sizeWord);
        const std::int64_t offset = record.word(offsetWord);
        // Counted from 1 at the first byte after the fixed part.
        if (offset < static_cast<std::int64_t>(fixedSize))
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("Invalid procedure call or argument"));
        // The offset was checked before this, so an empty field whose offset is 0 raises the error
        // instead of reaching this line. Callers that expect absent fields test the size first, as
        // rlineGetCallInfo does.
        if (size < 1 || offset >= record.size())
            return QString();
        // The read is held to what the record really contains. In a 500-byte record, size 13 at
        // offset 490 asks for 12 characters without the zero, but only 10 bytes remain, so 10 are
        // read. Size 1 is just the zero and gives an empty text.
        const std::int64_t available = record.size() - offset;
        return QString::fromLatin1(
            record.bytes(static_cast<std::size_t>(offset),
                         static_cast<std::size_t>(std::min(size - 1, available))));
    });
}

QString safeCallerText(const QString& text) {
    QString safe;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Drops U+0000 to U+001F and U+007F to U+009F; the space (U+0020) and U+00A0 are the first
        // ones kept after each range.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            continue;
        safe.append(c);
        // The limit counts kept characters only: 70 characters with 10 control characters among
        // them come out as 60, uncut.
        if (safe.size() == CallerTextLimit)
            break;
    }
    return safe;
}

std::int32_t GoldSubs::readWhole(Record& record, const std::function<std::int32_t(Record&)>& read) {
    // read may run up to four times, once here and three times in the loop, so it must be
    // repeatable and must not change its own inputs.
    std::int32_t result = read(record);
    // A record too small for its texts comes back with them left out: grow it and ask again.
    for (int tries = 0; result >= 0 && tries < 3 && record.neededSize() > record.size(); ++tries) {
        // The needed size is looked at again on each round because the service's data can grow
        // between two calls. A 424-byte record that needs 600 is retried with 600 bytes.
        Record bigger(record.neededSize());
        result = read(bigger);
        // If the larger read fails, the caller's record keeps its earlier contents, but the error
        // code is what is returned.
        if (result >= 0)
            record = std::move(bigger);
    }
    return result;
}

// ---- start-up and shut-down ----

void GoldSubs::rlineInitialize(platform::runtime::Runtime& runtime, tel::LineCallback lineCallback,
                               tel::PhoneCallback phoneCallback) {
    trapped("rlineInitialize", 0, [&] {
        std::uint32_t lines = 0;
        const std::int32_t result = tel::lineInitialize(state_.lineApp, runtime, lineCallback,
                                                        QStringLiteral("RUVEZARUZ OUT"), lines);
        // Only the line side decides lineInitialised; the result of phoneInitialize has no part in
        // it. On failure the modem count is forced to 0 whatever the call left in lines.
        state_.lineInitialised = result == 0;
        state_.NumberOfModems = result == 0 ? static_cast<std::int32_t>(lines) : 0;
        state_.phoneApp = 0;
        std::uint32_t phones = 0;
        tel::phoneInitialize(state_.phoneApp, runtime, phoneCallback,
                             QStringLiteral("RUVEZARUZ PHONE"), phones);
        return 0;
    });
}

void GoldSubs::TapiShutdown() {
    trapped("TapiShutdown", 0, [&] {
        // A line side that fails to close is reported, yet the phone side is still shut down and
        // lineInitialised still cleared.
        if (tel::lineShutdown(state_.lineApp) != 0)
            dialogs_.messageBox(QStringLiteral("Tapi Voice"),
                                QStringLiteral("Tapi LINE DEVICE has not Closed Correctly"));
        tel::phoneShutdown(state_.phoneApp);
        state_.lineInitialised = false;
        return 0;
    });
}

// ---- line and phone devices ----

Record GoldSubs::rlineGetDevCaps(std::uint32_t device) {
    using L = tel::LineDevCapsLayout;
    return trapped("rlineGetDevCaps", Record(recordSize::LineDevCaps), [&] {
        Record caps(recordSize::LineDevCaps);
        std::uint32_t version = 0;
        tel::LineExtensionID extension;
        if (tel::lineNegotiateAPIVersion(state_.lineApp, device, ApiLowVersion, ApiVersion, version,
                                         extension) < 0) {
            // The word at byte offset 8 is the used size, after the total size at 0 and the needed
            // size at 4. Zero there is how callers learn that the capabilities are not usable.
            caps.setWord(8, 0);
            return caps;
        }
        tel::lineGetDevCaps(state_.lineApp, device, ApiVersion, 0, caps);
        // Texts in these records are read as one byte per character, so capabilities in another
        // string format are marked unusable too.
        if (caps.word(L::StringFormat) != tel::STRINGFORMAT_ASCII)
            caps.setWord(8, 0);
        return caps;
    });
}

std::int32_t GoldSubs::rlineGetID(const QString& deviceClass) {
    // Two failures look different to the caller: an error code from the service gives -1, an
    // exception gives 0 after the failure box.
    return trapped("rlineGetID", std::int32_t{0}, [&] {
        Record id(recordSize::VarString);
        if (tel::lineGetID(state_.openLine, 0, 0, tel::LINECALLSELECT_LINE, id, deviceClass) != 0)
            return std::int32_t{-1};
        // The id stands directly behind the fixed part: six 32-bit header words take 24 bytes, and
        // the 28-byte record leaves room for exactly one 32-bit id.
        return static_cast<std::int32_t>(id.word(tel::VarStringLayout::FixedSize));
    });
}

bool GoldSubs::rlineOpen(std::int32_t device, bool ownIncoming) {
    return trapped("rlineOpen", false, [&] {
        // Word 0 is the record's total size, which the service reads to know how much it may use,
        // so it is set before the record is passed on.
        state_.CallParams.setWord(0, state_.CallParams.size());
        // Monitoring only lets the application watch calls; answering an incoming call takes owner
        // privilege.
        const std::uint32_t privileges =
            ownIncoming ? OwnerAndMonitor : tel::LINECALLPRIVILEGE_MONITOR;
        tel::HLine line = 0;
        const std::int32_t result =
            tel::lineOpen(state_.lineApp, static_cast<std::uint32_t>(device), line, ApiVersion, 0,
                          0, privileges, tel::LINEMEDIAMODE_AUTOMATEDVOICE, &state_.CallParams);
        if (result != 0)
            return false;
        // Stored only on success, so a failed open leaves the earlier openLine as it was.
        state_.openLine = line;
        return true;
    });
}

bool GoldSubs::rlineClose() {
    return trapped("rlineClose", false, [&] {
        const std::int32_t result = tel::lineClose(state_.openLine);
        // The handle is forgotten even when the close fails; only the return value tells the two
        // apart.
        state_.openLine = 0;
        // A call of the closed line is gone: a later dial must not send digits into it.
        state_.clearCall();
        return result == 0;
    });
}

bool GoldSubs::IsFormatSupported(const tel::WaveFormat& format, std::int32_t waveOutID) {
    return trapped("IsFormatSupported", false, [&] {
        // An id of -1 becomes 0xFFFFFFFF in the cast, the value Windows uses for the wave mapper.
        return tel::waveOutQuery(static_cast<std::uint32_t>(waveOutID), format) ==
               tel::MMSYSERR_NOERROR;
    });
}

bool GoldSubs::rphoneOpen() {
    return trapped("rphoneOpen", false, [&] {
        tel::HPhone phone = 0;
        // Opened as owner because a monitor may not change the hook switch, which
        // rphoneSetHookSwitch does through this handle.
        const std::int32_t result =
            tel::phoneOpen(state_.phoneApp, static_cast<std::uint32_t>(state_.PhoneID), phone,
                           ApiVersion, 0, 0, tel::PHONEPRIVILEGE_OWNER);
        if (result != 0)
            return false;
        state_.openPhone = phone;
        return true;
    });
}

bool GoldSubs::rphoneClose() {
    return trapped("rphoneClose", false, [&] {
        const std::int32_t result = tel::phoneClose(state_.openPhone);
        state_.openPhone = 0;
        return result == 0;
    });
}

bool GoldSubs::rlineSetStatusMessages(std::uint32_t lineStates) {
    return trapped("rlineSetStatusMessages", false, [&] {
        return tel::lineSetStatusMessages(state_.openLine, lineStates,
                                          tel::LINEADDRESSSTATE_DEVSPECIFIC) == 0;
    });
}

bool GoldSubs::rphoneSetStatusMsg(std::uint32_t phoneStates, std::uint32_t buttonModes,
                                  std::uint32_t buttonStates) {
    return trapped("rphoneSetStatusMsg", false, [&] {
        return tel::phoneSetStatusMessages(state_.openPhone, phoneStates, buttonModes,
                                           buttonStates) == 0;
    });
}

bool GoldSubs::rphoneSetHookSwitch(std::uint32_t devices, std::uint32_t mode) {
    // The request is asynchronous: a positive result is a request id, so the test is >= 0 and not
    // == 0. True means accepted, not yet carried out.
    return trapped("rphoneSetHookSwitch", false,
                   [&] { return tel::phoneSetHookSwitch(state_.openPhone, devices, mode) >= 0; });
}

std::int32_t GoldSubs::rphoneGetStatus(std::uint32_t device) {
    using P = tel::PhoneStatusLayout;
    return trapped("rphoneGetStatus", std::int32_t{0}, [&] {
        Record status(recordSize::PhoneStatus);
        if (tel::phoneGetStatus(state_.openPhone, status) != 0)
            return std::int32_t{-1};
        // Any device other than SpeakerDevice is answered with the handset's mode.
        return static_cast<std::int32_t>(status.word(
            device == SpeakerDevice ? P::SpeakerHookSwitchMode : P::HandsetHookSwitchMode));
    });
}

// ---- call control ----

QString GoldSubs::rlineTranslateAddress(QString& number) {
    using T = tel::LineTranslateOutputLayout;
    // number is both input and output: it goes in as entered and comes back in dialable form,
    // while the return value is the form for display. If the translation fails, number keeps the
    // entered text and the result is empty.
    return trapped("rlineTranslateAddress", QString(), [&] {
        Record output(recordSize::TranslateOutput);
        // Captures number by reference and may be called repeatedly by readWhole, so number may be
        // overwritten only after readWhole has returned.
        const auto translate = [&](Record& into) {
            return tel::lineTranslateAddress(state_.lineApp,
                                             static_cast<std::uint32_t>(state_.ModemID), ApiVersion,
                                             number, 0, 0, into);
        };
        if (readWhole(output, translate) != 0) {
            if (state_.callbackForm)
                state_.callbackForm->PingError(14,
                                               QStringLiteral("Failed To Translate Tel-Number"));
            return QString();
        }
        number = GetVarInfo(output, T::DialableStringSize, T::DialableStringOffset, T::FixedSize);
        return GetVarInfo(output, T::DisplayableStringSize, T::DisplayableStringOffset,
                          T::FixedSize);
    });
}

void GoldSubs::rlineMakeCall(const QString& dialString, std::uint32_t mediaMode) {
    trapped("rlineMakeCall", 0, [&] {
        CallBackForm* form = state_.callbackForm;
        // Needed before anything is dialed: an empty code, from a failed query or a blank setting,
        // ends the attempt with error 11, even when only digits were to be sent.
        const QString countryText = rGetCountryCode();
        if (countryText.isEmpty()) {
            if (form)
                form->PingError(11, QStringLiteral("Failed To Get Country Code"));
            return 0;
        }
        const std::int32_t country = common::toInt32(countryText);
        // Written into the shared CallParams, so the value stays there for later calls; only the
        // lineMakeCall path below uses it.
        state_.CallParams.setWord(tel::LineCallParamsLayout::MediaMode, mediaMode);
        // Tones go only into a live call; a call the far end left is no call to dial into.
        if (state_.currentCall != 0 && !state_.currentCallDead) {
            // With a live call the same method sends the text as touch tones into that call and
            // places no new one; the call handle stays unchanged.
            if (tel::lineGenerateDigits(state_.currentCall, tel::LINEDIGITMODE_DTMF, dialString,
                                        0) != 0) {
                if (form)
                    form->PingError(12, QStringLiteral("Failed To Transfer Call"));
            } else {
                state_.CallOurs = true;
            }
            return 0;
        }
        tel::HCall call = 0;
        const std::int32_t result =
            tel::lineMakeCall(state_.openLine, call, dialString,
                              static_cast<std::uint32_t>(country), &state_.CallParams);
        // These two codes mean the line is occupied and are reported as 13; other negative results
        // become 12.
        if (result == tel::LINEERR_CALLUNAVAIL || result == tel::LINEERR_INUSE) {
            if (form)
                form->PingError(13, QStringLiteral("Modem In Use"));
        } else if (result < 0) {
            if (form)
                form->PingError(12, QStringLiteral("Failed To Make Call"));
        } else {
            // lineMakeCall returns a positive request id and finishes later. The id and the handle
            // are kept together so that the later reply can be matched to this dial. A failed
            // attempt does not get here and leaves the earlier call state alone.
            state_.currentCall = call;
            state_.currentCallOwned = true;
            state_.currentCallDead = false;
            state_.pendingDialRequest = static_cast<std::uint32_t>(result);
            state_.pendingDialCall = call;
            state_.CallOurs = true;
        }
        return 0;
    });
}

void GoldSubs::rlineAnswer() {
    trapped("rlineAnswer", 0, [&] {
        tel::lineAnswer(state_.currentCall, QByteArray(1, '\x01'), 1);
        state_.CallOurs = true;
        return 0;
    });
}

void GoldSubs::rlinedrop() {
    trapped("rlinedrop", 0, [&] {
        // Without a connected or dialing call this does nothing; dropCurrentCall is the way to
        // drop regardless of the two flags.
        if (state_.CallConnected || state_.CallPlacing)
            tel::lineDrop(state_.currentCall, QByteArray(), 0);
        return 0;
    });
}

void GoldSubs::dropCurrentCall() {
    // Uses the name of rlinedrop, so a failure box reads the same for both ways of dropping.
    trapped("rlinedrop", 0, [&] {
        tel::lineDrop(state_.currentCall, QByteArray(), 0);
        return 0;
    });
}

bool GoldSubs::rlineDeallocateCall() {
    // Gives the handle back to the service but leaves its value in currentCall.
    return trapped("rlineDeallocateCall", false,
                   [&] { return tel::lineDeallocateCall(state_.currentCall) == 0; });
}

void GoldSubs::rlineMonitorDigits(std::uint32_t digitModes) {
    trapped("rlineMonitorDigits", 0, [&] {
        tel::lineMonitorDigits(state_.currentCall, digitModes);
        return 0;
    });
}

void GoldSubs::rlineGetCallInfo() {
    using C = tel::LineCallInfoLayout;
    trapped("rlineGetCallInfo", 0, [&] {
        // These defaults go out when the query itself fails: an empty number, "No CallerID" and
        // flags 0. A query that succeeds without caller data gives "Caller Unknown" and "Name
        // Unknown" instead, so a host can tell the cases apart.
        QString number;
        QString name = QStringLiteral("No CallerID");
        std::int32_t flags = 0;
        Record info(recordSize::CallInfo);
        if (readWhole(info, [&](Record& into) {
                return tel::lineGetCallInfo(state_.currentCall, into);
            }) >= 0) {
            // The size is tested first because GetVarInfo raises an error for an absent field
            // whose offset is 0.
            number = info.word(C::CallerIDSize) >= 1
                         ? GetVarInfo(info, C::CallerIDSize, C::CallerIDOffset, C::FixedSize)
                         : QStringLiteral("Caller Unknown");
            name = info.word(C::CallerIDNameSize) >= 1
                       ? GetVarInfo(info, C::CallerIDNameSize, C::CallerIDNameOffset, C::FixedSize)
                       : QStringLiteral("Name Unknown");
            flags = static_cast<std::int32_t>(info.word(C::CallerIDFlags));
        }
        if (state_.callbackForm)
            state_.callbackForm->PingCallerID(safeCallerText(number), safeCallerText(name), flags);
        return 0;
    });
}

// ---- dialing locations and dialogs ----

QString GoldSubs::locationCode(const char* procedure, bool country) {
    return trapped(procedure, QString(), [&] {
        std::array<char, 8> countryCode{};
        std::array<char, 8> cityCode{};
        if (tel::tapiGetLocationInfo(countryCode, cityCode) < 0)
            return QString();
        const std::array<char, 8>& code = country ? countryCode : cityCode;
        // All 8 characters are converted, filler zeros included, so Clean must run before
        // trimBlanks. With "44 " followed by five zeros, trimming first would stop at the last
        // zero and leave the blank in place.
        return trimBlanks(Clean(QString::fromLatin1(code.data(), code.size())));
    });
}

QString GoldSubs::rGetCountryCode() {
    return locationCode("rGetCountryCode", true);
}

QString GoldSubs::rGetCityCode() {
    return locationCode("rGetCityCode", false);
}

void GoldSubs::rlineGetTranslateCaps() {
    trapped("rlineGetTranslateCaps", 0, [&] {
        // The first query mainly serves to learn the needed size; the record that gets parsed is
        // read again at exactly that size. If this query fails, the stored list and location stay
        // as they are.
        Record probe(recordSize::TranslateCapsProbe);
        if (tel::lineGetTranslateCaps(state_.lineApp, ApiVersion, probe) != 0)
            return 0;
        const std::uint32_t needed = probe.neededSize();
        // Raised inside trapped, so it ends in the failure box and the stored list is kept.
        if (needed < 4)
            throw common::RuntimeError(common::ErrSubscript,
                                       QStringLiteral("Subscript out of range"));
        Record caps(needed);
        tel::lineGetTranslateCaps(state_.lineApp, ApiVersion, caps);
        // The parser reports its own failures through this callback, under the procedure name it
        // passes, and still returns a table that is stored below.
        LocationTable table = parseTranslateCaps(
            caps.data(), [this](const QString& procedure) { failureBox(procedure); });
        state_.LocationList = std::move(table.list);
        state_.NumberOfLocations = table.count;
        // currentIndex may be absent; then currentLocation keeps its earlier value although the
        // list was replaced.
        if (table.currentIndex)
            state_.currentLocation = *table.currentIndex;
        return 0;
    });
}

bool GoldSubs::rlineSetCurrentLocation(std::int32_t index) {
    return trapped("rlineSetCurrentLocation", false, [&] {
        // Refreshes the list first, so the index is looked up among the locations as they are now.
        // If the refresh fails, the earlier list is used.
        rlineGetTranslateCaps();
        // With three locations 0 to 2 pass; -1 and 3 raise the error, which gives a failure box
        // and false.
        if (index < 0 || index >= static_cast<std::int32_t>(state_.LocationList.size()))
            throw common::RuntimeError(common::ErrSubscript,
                                       QStringLiteral("Subscript out of range"));
        // The caller counts positions in the list, while the service knows a location by its
        // permanent id.
        const std::uint32_t id =
            state_.LocationList[static_cast<std::size_t>(index)].PermanentLocationID;
        if (tel::lineSetCurrentLocation(state_.lineApp, id) != 0)
            return false;
        // Moved only after the service has accepted the change, so a refusal leaves the earlier
        // location current.
        state_.currentLocation = index;
        return true;
    });
}

namespace {
// A window handle travels as 32 bits; it is never negative.
std::uintptr_t windowHandle(std::int32_t ownerWindow) {
    // The step through an unsigned type prevents sign extension: a handle with bits 0x80000000
    // arrives as a negative number and would otherwise widen to 0xFFFFFFFF80000000 on a 64-bit
    // build.
    return static_cast<std::uint32_t>(ownerWindow);
}
} // namespace

void GoldSubs::rlineTranslateDialog(std::int32_t ownerWindow) {
    trapped("rlineTranslateDialog", 0, [&] {
        // Edits made in this dialog are not read back here; rlineGetTranslateCaps has to run to
        // bring them into LocationList.
        tel::lineTranslateDialog(state_.lineApp, 0, ApiVersion, windowHandle(ownerWindow),
                                 QString());
        return 0;
    });
}

void GoldSubs::rlineConfigDialog(std::int32_t ownerWindow) {
    trapped("rlineConfigDialog", 0, [&] {
        // ModemID is a device number, not an open handle, so no line has to be open. The same
        // holds for PhoneID in rphoneConfigDialog.
        tel::lineConfigDialog(static_cast<std::uint32_t>(state_.ModemID), windowHandle(ownerWindow),
                              QStringLiteral("comm"));
        return 0;
    });
}

void GoldSubs::rphoneConfigDialog(std::int32_t ownerWindow) {
    trapped("rphoneConfigDialog", 0, [&] {
        tel::phoneConfigDialog(static_cast<std::uint32_t>(state_.PhoneID),
                               windowHandle(ownerWindow), QStringLiteral("1"));
        return 0;
    });
}

} // namespace voicemodem
