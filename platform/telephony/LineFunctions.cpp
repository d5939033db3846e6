// The line functions of the telephony service.

#include "platform/telephony/FunctionSupport.h"
#include "platform/telephony/RecordImage.h"

#include <QtEndian>

namespace platform::telephony {

namespace {

// The application, the device and the version a line function names: 0 with the device's
// capabilities, or the function's refusal.
std::int32_t checkLineDevice(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                             const LineDeviceCaps*& line) {
    // The checks run from handle to device to version, so a request that is wrong in several ways
    // gets the first refusal. On 0 the line pointer is non-null, which the callers rely on when
    // they read it without a check.
    if (!svc().lineApps.count(lineApp))
        return LINEERR_INVALAPPHANDLE;
    line = svc().lineDevice(deviceID);
    if (!line)
        return LINEERR_BADDEVICEID;
    // versionOk also narrows the device's range to TAPI 1.3 through 1.4: a device that offers 1.0
    // to 2.0 accepts 1.3 and 1.4 here and refuses 2.0.
    if (!versionOk(apiVersion, line->apiLowVersion, line->apiHighVersion))
        return LINEERR_INCOMPATIBLEAPIVERSION;
    return 0;
}

// An owner's request on its call with user-user information, which the provider carries out and
// the service answers later: the request id, or the function's refusal.
template <typename StateAllows, typename Operation>
std::int32_t ownerCallRequest(HCall call, const QByteArray& userUserInfo, std::uint32_t size,
                              StateAllows stateAllows, Operation operation) {
    // callOf sets handle only when it returns a call, so handle must not be read before the null
    // check.
    Service::CallHandle* handle = nullptr;
    Service::Call* c = callOf(call, &handle);
    if (!c)
        return LINEERR_INVALCALLHANDLE;
    // Privilege belongs to the handle, not to the call: a monitoring handle is refused here while
    // an owner's handle on the same call gets through.
    if (handle->privilege != LINECALLPRIVILEGE_OWNER)
        return LINEERR_NOTOWNER;
    // size is the caller's claim about the array: 0 passes with an empty one, while 5 with four
    // bytes present is refused.
    if (size > static_cast<std::uint32_t>(userUserInfo.size()))
        return LINEERR_INVALPOINTER;
    if (!stateAllows(c->state))
        return LINEERR_INVALCALLSTATE;
    // From here on the caller gets a request id, even if the provider refuses. The provider's
    // result travels in the reply under that id, so the refusals above are the ones returned
    // directly.
    const std::int32_t request = svc().newRequest();
    const std::int32_t reply =
        svc().holding([&] { return operation(svc().provider(), c->device); });
    // The reply is issued before releaseHeld, so the request's result goes ahead of what was held
    // during the operation. handle is read here for the last time, since releasing may change the
    // call's handles.
    svc().reply(Service::Kind::Line, handle->line, request, reply);
    svc().releaseHeld();
    return request;
}

} // namespace

// Registration is shared with the phone side through initializeApp; this adds the provider's line
// count. numDevs is written on success and otherwise keeps the caller's value.
std::int32_t lineInitialize(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                            LineCallback callback, const QString& appName, std::uint32_t& numDevs) {
    return svc().run(ServiceFunction::lineInitialize, 0, appName, 0, [&] {
        const std::int32_t r =
            initializeApp(Service::Kind::Line, lineApp, runtime, std::move(callback), appName);
        if (r == 0)
            numDevs = svc().provider().lineCount();
        return r;
    });
}

std::int32_t lineInitializeEx(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                              LineCallback callback, const QString& appName, std::uint32_t& numDevs,
                              std::uint32_t& apiVersion, const Record* params) {
    // The service function passed to run is lineInitialize, so run cannot tell the two
    // initialisations apart by it; the version argument, 0 in the plain form, is what differs.
    return svc().run(ServiceFunction::lineInitialize, 0, appName, apiVersion, [&] {
        // apiVersion is both input and output. A value below 1.3 is refused; a higher one, even
        // 2.0, is accepted and replaced by 1.4 once registration has succeeded.
        if (apiVersion < TAPI_VERSION_1_3)
            return LINEERR_INCOMPATIBLEAPIVERSION;
        // params may be null. When given, its declared total size must be at least 24 bytes, so 23
        // is refused; nothing else in it is read.
        if (params && params->totalSize() < 24)
            return LINEERR_STRUCTURETOOSMALL;
        const std::int32_t r =
            initializeApp(Service::Kind::Line, lineApp, runtime, std::move(callback), appName);
        if (r == 0) {
            numDevs = svc().provider().lineCount();
            apiVersion = TAPI_VERSION_1_4;
        }
        return r;
    });
}

std::int32_t lineShutdown(HLineApp lineApp) {
    return svc().run(ServiceFunction::lineShutdown, 0, {}, 0,
                     [&] { return shutdownApp(Service::Kind::Line, lineApp); });
}

std::int32_t lineNegotiateAPIVersion(HLineApp lineApp, std::uint32_t deviceID,
                                     std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                     std::uint32_t& apiVersion, LineExtensionID& extensionID) {
    return svc().run(ServiceFunction::lineNegotiateAPIVersion, deviceID, {}, apiHighVersion, [&] {
        // The line and phone sides share this negotiation, which intersects the application's
        // range with the device's. run is given the high end of the application's range as its
        // number.
        return negotiate(Service::Kind::Line, lineApp, deviceID, apiLowVersion, apiHighVersion,
                         apiVersion, extensionID);
    });
}

std::int32_t lineGetDevCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                            std::uint32_t extVersion, Record& lineDevCaps) {
    return svc().run(ServiceFunction::lineGetDevCaps, deviceID, {}, apiVersion, [&] {
        const LineDeviceCaps* line = nullptr;
        if (const std::int32_t refused = checkLineDevice(lineApp, deviceID, apiVersion, line))
            return refused;
        using L = LineDevCapsLayout;
        // The image starts with the fixed part; addField stores a text and fills in its size and
        // offset words. The caller's record is not touched until copyInto, so a refusal by
        // checkLineDevice leaves it as it was.
        RecordImage image(L::FixedSize);
        image.addField(L::ProviderInfoSize, L::ProviderInfoOffset, line->providerInfo);
        image.addField(L::SwitchInfoSize, L::SwitchInfoOffset, line->switchInfo);
        image.setWord(L::PermanentLineID, line->permanentLineID);
        image.addField(L::LineNameSize, L::LineNameOffset, line->name);
        image.setWord(L::StringFormat, line->stringFormat);
        image.setWord(L::AddressModes, line->addressModes);
        image.setWord(L::NumAddresses, line->numAddresses);
        image.setWord(L::BearerModes, line->bearerModes);
        image.setWord(L::MaxRate, line->maxRate);
        image.setWord(L::MediaModes, line->mediaModes);
        image.setWord(L::GenerateToneModes, line->generateToneModes);
        image.setWord(L::GenerateDigitModes, line->generateDigitModes);
        image.setWord(L::MonitorDigitModes, line->monitorDigitModes);
        image.setWord(L::DevCapFlags, line->devCapFlags);
        image.setWord(L::MaxNumActiveCalls, line->maxNumActiveCalls);
        image.setWord(L::AnswerMode, line->answerMode);
        image.setWord(L::RingModes, line->ringModes);
        image.setWord(L::LineStates, line->lineStates);
        image.setWord(L::NumTerminals, line->numTerminals);
        image.setWord(L::LineFeatures, line->lineFeatures);
        // The second argument is the error to give when the caller's block is too small; the phone
        // functions have their own codes, so copyInto has to be told.
        return image.copyInto(lineDevCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineGetAddressCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t addressID,
                                std::uint32_t apiVersion, std::uint32_t extVersion,
                                Record& addressCaps) {
    return svc().run(ServiceFunction::lineGetAddressCaps, deviceID, {}, addressID, [&] {
        const LineDeviceCaps* line = nullptr;
        if (const std::int32_t refused = checkLineDevice(lineApp, deviceID, apiVersion, line))
            return refused;
        // Address ids count from zero: a line with one address accepts 0 and refuses 1.
        if (addressID >= line->numAddresses)
            return LINEERR_INVALADDRESSID;
        using A = LineAddressCapsLayout;
        RecordImage image(A::FixedSize);
        image.setWord(A::LineDeviceID, deviceID);
        image.addField(A::AddressSize, A::AddressOffset, line->address);
        image.setWord(A::CallInfoStates, line->callInfoStates);
        image.setWord(A::CallerIDFlags, line->callerIDFlags);
        // This mask is the same for each device, unlike the neighbouring words, which come from
        // the device's capabilities.
        image.setWord(A::CallStates, 0x1FFFF);
        image.setWord(A::MaxNumActiveCalls, line->maxNumActiveCalls);
        return image.copyInto(addressCaps, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineOpen(HLineApp lineApp, std::uint32_t deviceID, HLine& line,
                      std::uint32_t apiVersion, std::uint32_t extVersion,
                      std::uint32_t callbackInstance, std::uint32_t privileges,
                      std::uint32_t mediaModes, const Record* callParams) {
    return svc().run(ServiceFunction::lineOpen, deviceID, {}, privileges, [&] {
        const LineDeviceCaps* config = nullptr;
        if (const std::int32_t refused = checkLineDevice(lineApp, deviceID, apiVersion, config))
            return refused;
        constexpr std::uint32_t known =
            LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
        // At least one known privilege is needed, and NONE must stand alone: MONITOR with OWNER
        // passes, while 0, an unknown bit, or NONE with OWNER is refused.
        if (privileges == 0 || (privileges & ~known) ||
            ((privileges & LINECALLPRIVILEGE_NONE) && privileges != LINECALLPRIVILEGE_NONE))
            return LINEERR_INVALPRIVSELECT;
        // Media modes matter to owners alone. An owner must name at least one and only modes the
        // device has; a monitor may pass 0.
        if ((privileges & LINECALLPRIVILEGE_OWNER) &&
            (mediaModes == 0 || (mediaModes & ~config->mediaModes)))
            return LINEERR_INVALMEDIAMODE;
        // The provider opens the device before a handle exists, so its refusal leaves no entry in
        // lines to undo. The at() lookup finds its entry because checkLineDevice has just
        // confirmed the application.
        if (const std::int32_t refused =
                svc().provider().openLine(deviceID, *svc().lineApps.at(lineApp).runtime);
            refused != 0)
            return refused;
        const HLine handle = svc().newHandle();
        // The last two members, the line and address status masks, start at 0 and are set by
        // lineSetStatusMessages.
        svc().lines[handle] =
            Service::OpenLine{lineApp, deviceID, callbackInstance, privileges, mediaModes, 0, 0};
        line = handle;
        return 0;
    });
}

std::int32_t lineClose(HLine line) {
    // lineDeviceOf runs before the body and yields NoDevice for a dead handle, so run can be given
    // a device without a failure. The handle is still checked inside, where the refusal is made.
    return svc().run(ServiceFunction::lineClose, lineDeviceOf(line), {}, 0, [&] {
        if (!svc().lines.count(line))
            return LINEERR_INVALLINEHANDLE;
        svc().closeLine(line);
        return 0;
    });
}

// The selection first leads to a device, from the line handle or by way of the call handle's line;
// the class name then picks which of that device's ids is reported. A handle the selection does
// not use is not checked.
std::int32_t lineGetID(HLine line, std::uint32_t addressID, HCall call, std::uint32_t select,
                       Record& deviceID, const QString& deviceClass) {
    return svc().run(ServiceFunction::lineGetID, lineDeviceOf(line), deviceClass, select, [&] {
        std::uint32_t device = NoDevice;
        if (select == LINECALLSELECT_LINE || select == LINECALLSELECT_ADDRESS) {
            device = lineDeviceOf(line);
            if (device == NoDevice)
                return LINEERR_INVALLINEHANDLE;
            // The address id is looked at for an address selection alone, after the device is
            // known, because its limit comes from that device's capabilities.
            if (select == LINECALLSELECT_ADDRESS &&
                addressID >= svc().lineDevice(device)->numAddresses)
                return LINEERR_INVALADDRESSID;
        } else if (select == LINECALLSELECT_CALL) {
            device = callDeviceOf(call);
            if (device == NoDevice)
                return LINEERR_INVALCALLHANDLE;
        } else {
            return LINEERR_INVALCALLSELECT;
        }
        const LineDeviceCaps& config = *svc().lineDevice(device);
        const QString cls = deviceClass.toLower();
        // An optional is used because 0 is a valid id and cannot stand for absence. A class
        // outside the four names leaves it empty and is refused below.
        std::optional<std::uint32_t> id;
        if (cls == u"tapi/line")
            id = device;
        else if (cls == u"tapi/phone")
            id = config.phoneID;
        else if (cls == u"wave/out")
            id = config.waveOutID;
        else if (cls == u"wave/in")
            id = config.waveInID;
        if (!id)
            return LINEERR_INVALDEVICECLASS;
        using V = VarStringLayout;
        RecordImage image(V::FixedSize);
        // The id goes out as four raw bytes, lowest first, whatever the host's byte order: device
        // 1 becomes 01 00 00 00. The false given to addField keeps a terminating zero from being
        // added to this binary value.
        image.setWord(V::StringFormat, STRINGFORMAT_BINARY);
        QByteArray word(4, '\0');
        qToLittleEndian(*id, word.data());
        image.addField(V::StringSize, V::StringOffset, word, false);
        return image.copyInto(deviceID, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineSetStatusMessages(HLine line, std::uint32_t lineStates,
                                   std::uint32_t addressStates) {
    return svc().run(ServiceFunction::lineSetStatusMessages, lineDeviceOf(line), {}, lineStates,
                     [&] {
                         const auto it = svc().lines.find(line);
                         if (it == svc().lines.end())
                             return LINEERR_INVALLINEHANDLE;
                         // The line states must lie within those the device reports, and the
                         // address states within the low nine bits, so 0x200 is refused. Both
                         // masks are tested before either is stored, so a refusal leaves the
                         // earlier settings in force. Passing 0 clears a mask.
                         if (lineStates & ~svc().lineDevice(it->second.device)->lineStates)
                             return LINEERR_INVALLINESTATE;
                         if (addressStates & ~0x1FFu)
                             return LINEERR_INVALPARAM;
                         it->second.lineStates = lineStates;
                         it->second.addressStates = addressStates;
                         return 0;
                     });
}

// Setup errors are returned at once, but once the call is registered the result is a request id
// and the outcome of the dial arrives as a reply. call is written only after the checks have
// passed.
std::int32_t lineMakeCall(HLine line, HCall& call, const QString& destAddress,
                          std::uint32_t countryCode, const Record* callParams) {
    return svc().run(
        ServiceFunction::lineMakeCall, lineDeviceOf(line), destAddress, countryCode, [&] {
            const auto open = svc().lines.find(line);
            if (open == svc().lines.end())
                return LINEERR_INVALLINEHANDLE;
            const std::uint32_t device = open->second.device;
            const LineDeviceCaps& config = *svc().lineDevice(device);
            // Without call parameters the call counts as interactive voice, and this default is
            // not compared with the device's media modes.
            std::uint32_t mediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
            if (callParams) {
                // Both the size the record declares and the bytes it really has must cover the
                // fixed part, otherwise reading the media mode could run past the end.
                if (std::min(callParams->totalSize(), callParams->size()) <
                    LineCallParamsLayout::FixedSize)
                    return LINEERR_STRUCTURETOOSMALL;
                mediaMode = callParams->word(LineCallParamsLayout::MediaMode);
                if (mediaMode == 0 || (mediaMode & ~config.mediaModes))
                    return LINEERR_INVALMEDIAMODE;
            }
            // Digits and the characters of DialExtras pass. An empty address passes too, since
            // there is no character to object to, and is left to the provider.
            if (!dialable(destAddress, DialExtras))
                return LINEERR_INVALADDRESS;
            // A device carries one active call at a time, keyed by its id in activeCall; a second
            // attempt is refused before anything is registered.
            if (svc().activeCall.count(device))
                return LINEERR_CALLUNAVAIL;

            const std::uint32_t callId = svc().newHandle();
            // The call, its place in activeCall and its handles are set up before the provider
            // dials, so they exist for whatever the provider reports while dialling. The state
            // starts at 0.
            svc().calls[callId] = Service::Call{device, 0, mediaMode, false, {}, countryCode};
            svc().activeCall[device] = callId;
            HCall handle = 0;
            svc().attachHandles(callId, line, &handle);
            call = handle;
            const std::int32_t request = svc().newRequest();
            const std::int32_t reply = svc().holding(
                [&] { return svc().provider().dial(device, destAddress, countryCode); });
            // The reply is issued in both outcomes and before the held events are dealt with, so
            // the application learns the result of the request first.
            svc().reply(Service::Kind::Line, line, request, reply);
            if (reply < 0) {
                // The dial never started: the handle is dead already.
                svc().discardHeld();
                // This undoes the registration: the device is free for another call, and the
                // handles go before the call record they refer to. The request id is still
                // returned, because the failure is carried by the reply.
                svc().activeCall.erase(device);
                svc().removeHandlesOf(callId);
                svc().calls.erase(callId);
                return request;
            }
            svc().releaseHeld();
            return request;
        });
}

std::int32_t lineAnswer(HCall call, const QByteArray& userUserInfo, std::uint32_t size) {
    return svc().run(
        ServiceFunction::lineAnswer, callDeviceOf(call),
        QString::fromLatin1(userUserInfo.left(size).toHex()), size, [&] {
            return ownerCallRequest(
                call, userUserInfo, size,
                [](auto state) {
                    // Only a call that is still offered or accepted can be answered; a connected
                    // or idle one gets LINEERR_INVALCALLSTATE.
                    return state == LINECALLSTATE_OFFERING || state == LINECALLSTATE_ACCEPTED;
                },
                [](Provider& provider, std::uint32_t device) { return provider.answer(device); });
        });
}

std::int32_t lineDrop(HCall call, const QByteArray& userUserInfo, std::uint32_t size) {
    return svc().run(ServiceFunction::lineDrop, callDeviceOf(call), {}, size, [&] {
        return ownerCallRequest(
            call, userUserInfo, size, [](auto state) { return state != LINECALLSTATE_IDLE; },
            [](Provider& provider, std::uint32_t device) { return provider.drop(device); });
    });
}

std::int32_t lineDeallocateCall(HCall call) {
    return svc().run(ServiceFunction::lineDeallocateCall, callDeviceOf(call), {}, 0, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        // An idle call's handle can go at any time, and so can a handle that is not an owner's.
        // The owners are counted only for an owner leaving a live call.
        if (c->state != LINECALLSTATE_IDLE && handle->privilege == LINECALLPRIVILEGE_OWNER) {
            int owners = 0;
            // Each matching handle adds 1. With two owners the first may leave, which brings the
            // count to 1; the second is then refused until the call is idle.
            for (const auto& [h, ch] : svc().callHandles)
                owners += ch.call == handle->call && ch.privilege == LINECALLPRIVILEGE_OWNER;
            if (owners == 1)
                return LINEERR_INVALCALLSTATE; // the sole owner must drop it first
        }
        svc().removeHandle(call);
        return 0;
    });
}

std::int32_t lineGenerateDigits(HCall call, std::uint32_t digitMode, const QString& digits,
                                std::uint32_t duration) {
    return svc().run(
        ServiceFunction::lineGenerateDigits, callDeviceOf(call), digits, digitMode, [&] {
            Service::CallHandle* handle = nullptr;
            Service::Call* c = callOf(call, &handle);
            if (!c)
                return LINEERR_INVALCALLHANDLE;
            const LineDeviceCaps& config = *svc().lineDevice(c->device);
            // Exactly one mode must be named: DTMF and pulse together equal neither constant and
            // are refused even on a device that has both.
            if ((digitMode != LINEDIGITMODE_DTMF && digitMode != LINEDIGITMODE_PULSE) ||
                !(digitMode & config.generateDigitModes))
                return LINEERR_INVALDIGITMODE;
            // Pulse dialling has no tones for * and # or the letters, so "12#" passes for DTMF and
            // gets LINEERR_INVALDIGITLIST for pulse. The comma and exclamation mark pass in both.
            const QString allowed = digitMode == LINEDIGITMODE_DTMF ? QStringLiteral("*#ABCDabcd,!")
                                                                    : QStringLiteral(",!");
            if (!dialable(digits, allowed))
                return LINEERR_INVALDIGITLIST;
            if (c->state == LINECALLSTATE_IDLE || c->state == LINECALLSTATE_DISCONNECTED ||
                c->state == LINECALLSTATE_OFFERING)
                return LINEERR_INVALCALLSTATE;
            // No request id is involved here: a refusal by the provider is returned directly, and
            // no LINE_GENERATE message is posted for it.
            const std::int32_t r =
                svc().provider().generateDigits(c->device, digits, digitMode, duration);
            if (r != 0)
                return r;
            const Service::OpenLine& line = svc().lines.at(handle->line);
            // The message goes to the application that owns this handle's line, with the instance
            // value of that line, and not to other handles on the call.
            svc().post(Service::Kind::Line, line.app, call, LINE_GENERATE, line.instance,
                       LINEGENERATETERM_DONE, 0, 0);
            return 0;
        });
}

std::int32_t lineMonitorDigits(HCall call, std::uint32_t digitModes) {
    return svc().run(ServiceFunction::lineMonitorDigits, callDeviceOf(call), {}, digitModes, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        // A mode the device cannot detect is refused. 0 passes and switches this handle's
        // monitoring off.
        if (digitModes & ~svc().lineDevice(c->device)->monitorDigitModes)
            return LINEERR_INVALDIGITMODE;
        // The modes are kept per handle, while the watch is updated for the whole call, so the new
        // value must be stored before updateDigitWatch runs.
        handle->monitorDigitModes = digitModes;
        svc().updateDigitWatch(handle->call);
        return 0;
    });
}

std::int32_t lineGetCallInfo(HCall call, Record& callInfo) {
    return svc().run(ServiceFunction::lineGetCallInfo, callDeviceOf(call), {}, 0, [&] {
        Service::CallHandle* handle = nullptr;
        Service::Call* c = callOf(call, &handle);
        if (!c)
            return LINEERR_INVALCALLHANDLE;
        using I = LineCallInfoLayout;
        RecordImage image(I::FixedSize);
        // The line and the monitored digit modes come from the handle, the rest from the call, so
        // two handles on one call can receive different records.
        image.setWord(I::HLine, handle->line);
        image.setWord(I::LineDeviceID, c->device);
        image.setWord(I::BearerMode, LINEBEARERMODE_VOICE);
        image.setWord(I::MediaMode, c->mediaMode);
        image.setWord(I::CallStates, 0x1FFFF);
        image.setWord(I::MonitorDigitModes, handle->monitorDigitModes);
        image.setWord(I::Origin, c->inbound ? 0x4 /* inbound */ : 0x1 /* outbound */);
        image.setWord(I::CountryCode, c->countryCode);
        image.setWord(I::CallerIDFlags, c->caller.flags);
        // The record holds Latin-1 bytes, so characters of the caller's number or name outside
        // that set do not survive the conversion.
        image.addField(I::CallerIDSize, I::CallerIDOffset, c->caller.number.toLatin1());
        image.addField(I::CallerIDNameSize, I::CallerIDNameOffset, c->caller.name.toLatin1());
        return image.copyInto(callInfo, LINEERR_STRUCTURETOOSMALL);
    });
}

std::int32_t lineConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                              const QString& deviceClass) {
    return svc().run(ServiceFunction::lineConfigDialog, deviceID, deviceClass, 0, [&] {
        if (!svc().lineDevice(deviceID))
            return LINEERR_BADDEVICEID;
        // The false marks deviceID as a line rather than a phone. No application handle is needed,
        // so the dialog can be asked for before lineInitialize.
        return svc().provider().configDialog(false, deviceID, ownerWindow);
    });
}

// ---- phone functions ----

} // namespace platform::telephony
