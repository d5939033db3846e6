// The phone functions of the telephony service.

#include "platform/telephony/FunctionSupport.h"
#include "platform/telephony/RecordImage.h"

namespace platform::telephony {

// The device count is written only after a successful registration; on failure numDevs keeps the
// caller's value and the error from initializeApp is returned.
std::int32_t phoneInitialize(HPhoneApp& phoneApp, platform::runtime::Runtime& runtime,
                             PhoneCallback callback, const QString& appName,
                             std::uint32_t& numDevs) {
    return svc().run(ServiceFunction::phoneInitialize, 0, appName, 0, [&] {
        const std::int32_t r =
            initializeApp(Service::Kind::Phone, phoneApp, runtime, std::move(callback), appName);
        if (r == 0)
            numDevs = svc().provider().phoneCount();
        return r;
    });
}

std::int32_t phoneShutdown(HPhoneApp phoneApp) {
    return svc().run(ServiceFunction::phoneShutdown, 0, {}, 0,
                     [&] { return shutdownApp(Service::Kind::Phone, phoneApp); });
}

// Shares its negotiation with other service kinds through negotiate; the Kind argument selects the
// phone side. The highest version offered is what run receives as the call's numeric argument.
std::int32_t phoneNegotiateAPIVersion(HPhoneApp phoneApp, std::uint32_t deviceID,
                                      std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                      std::uint32_t& apiVersion, LineExtensionID& extensionID) {
    return svc().run(ServiceFunction::phoneNegotiateAPIVersion, deviceID, {}, apiHighVersion, [&] {
        return negotiate(Service::Kind::Phone, phoneApp, deviceID, apiLowVersion, apiHighVersion,
                         apiVersion, extensionID);
    });
}

std::int32_t phoneGetDevCaps(HPhoneApp phoneApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                             std::uint32_t extVersion, Record& phoneCaps) {
    return svc().run(ServiceFunction::phoneGetDevCaps, deviceID, {}, apiVersion, [&] {
        // The handle must belong to a registered phone application; unlike the dialing-location
        // functions, there is no exception for zero.
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        const PhoneDeviceCaps* phone = svc().phoneDevice(deviceID);
        if (!phone)
            return PHONEERR_BADDEVICEID;
        // The accepted range comes from the device's own capabilities, so the same version may
        // pass for one phone and fail for another.
        if (!versionOk(apiVersion, phone->apiLowVersion, phone->apiHighVersion))
            return PHONEERR_INCOMPATIBLEAPIVERSION;
        using P = PhoneCapsLayout;
        // The whole record is assembled in a local image first and handed to the caller's block in
        // one copyInto, which also receives the error code for a block that is too small.
        RecordImage image(P::FixedSize);
        image.addField(P::ProviderInfoSize, P::ProviderInfoOffset, phone->providerInfo);
        image.addField(P::PhoneInfoSize, P::PhoneInfoOffset, phone->phoneInfo);
        image.setWord(P::PermanentPhoneID, phone->permanentPhoneID);
        image.addField(P::PhoneNameSize, P::PhoneNameOffset, phone->name);
        image.setWord(P::StringFormat, phone->stringFormat);
        image.setWord(P::PhoneStates, phone->phoneStates);
        image.setWord(P::HookSwitchDevs, phone->hookSwitchDevs);
        image.setWord(P::HandsetHookSwitchModes, phone->handsetHookSwitchModes);
        image.setWord(P::SpeakerHookSwitchModes, phone->speakerHookSwitchModes);
        image.setWord(P::VolumeFlags, phone->volumeFlags);
        image.setWord(P::GainFlags, phone->gainFlags);
        return image.copyInto(phoneCaps, PHONEERR_STRUCTURETOOSMALL);
    });
}

// Checks the arguments, lets the provider accept or refuse the phone, and only then records the
// open phone under a new handle. The other functions find it by that handle in svc().phones.
std::int32_t phoneOpen(HPhoneApp phoneApp, std::uint32_t deviceID, HPhone& phone,
                       std::uint32_t apiVersion, std::uint32_t extVersion,
                       std::uint32_t callbackInstance, std::uint32_t privilege) {
    return svc().run(ServiceFunction::phoneOpen, deviceID, {}, privilege, [&] {
        if (!svc().phoneApps.count(phoneApp))
            return PHONEERR_INVALAPPHANDLE;
        const PhoneDeviceCaps* config = svc().phoneDevice(deviceID);
        if (!config)
            return PHONEERR_BADDEVICEID;
        if (!versionOk(apiVersion, config->apiLowVersion, config->apiHighVersion))
            return PHONEERR_INCOMPATIBLEAPIVERSION;
        // Compared for equality, not as flags, so a value that combines owner and monitor is
        // refused.
        if (privilege != PHONEPRIVILEGE_OWNER && privilege != PHONEPRIVILEGE_MONITOR)
            return PHONEERR_INVALPRIVILEGE;
        // The provider goes first, so that a refusal returns its error without leaving a handle or
        // table entry behind. The at() lookup cannot fail, because the application handle was
        // checked above.
        if (const std::int32_t refused =
                svc().provider().openPhone(deviceID, *svc().phoneApps.at(phoneApp).runtime);
            refused != 0)
            return refused;
        const HPhone handle = svc().newHandle();
        svc().phones[handle] =
            Service::OpenPhone{phoneApp, deviceID, callbackInstance, privilege, 0};
        // Set last, so the caller's handle variable is untouched on every error path.
        phone = handle;
        return 0;
    });
}

std::int32_t phoneClose(HPhone phone) {
    // phoneDeviceOf is evaluated before the lambda has checked the handle, so it is also called
    // with handles that are not open. The same holds for the other functions that take an HPhone.
    return svc().run(ServiceFunction::phoneClose, phoneDeviceOf(phone), {}, 0, [&] {
        if (!svc().phones.count(phone))
            return PHONEERR_INVALPHONEHANDLE;
        svc().closePhone(phone);
        return 0;
    });
}

// Stores which phone states this handle asks for. The new mask replaces the old one instead of
// adding to it, so passing zero clears it. Ownership is not required, so a monitor may set its own
// mask.
std::int32_t phoneSetStatusMessages(HPhone phone, std::uint32_t phoneStates,
                                    std::uint32_t buttonModes, std::uint32_t buttonStates) {
    return svc().run(ServiceFunction::phoneSetStatusMessages, phoneDeviceOf(phone), {}, phoneStates,
                     [&] {
                         const auto it = svc().phones.find(phone);
                         if (it == svc().phones.end())
                             return PHONEERR_INVALPHONEHANDLE;
                         // Any requested bit the device does not offer refuses the whole call.
                         // With offered states 0x3 and a request of 0x5, the test leaves 0x4 and
                         // the old mask stays in place.
                         if (phoneStates & ~svc().phoneDevice(it->second.device)->phoneStates)
                             return PHONEERR_INVALPHONESTATE;
                         if (buttonModes != 0 || buttonStates != 0)
                             return PHONEERR_INVALPARAM; // the phones have no buttons
                         it->second.phoneStates = phoneStates;
                         return 0;
                     });
}

namespace {

// The open phone, checked for ownership; null with the error in result otherwise.
Service::OpenPhone* ownedPhone(HPhone phone, std::int32_t& result) {
    // An unknown handle and a handle opened as monitor give different errors. On success result is
    // not written, so callers must test the pointer and not the error value.
    const auto it = svc().phones.find(phone);
    if (it == svc().phones.end()) {
        result = PHONEERR_INVALPHONEHANDLE;
        return nullptr;
    }
    if (it->second.privilege != PHONEPRIVILEGE_OWNER) {
        result = PHONEERR_NOTOWNER;
        return nullptr;
    }
    // Points at the entry in svc().phones itself, so it is valid only as long as that entry is not
    // removed.
    return &it->second;
}

} // namespace

// Validates the request against the device's capabilities, then carries it out as an asynchronous
// TAPI call: the return value is a request number, and the provider's outcome is delivered
// separately through reply. Negative returns come from the checks ahead of that point.
std::int32_t phoneSetHookSwitch(HPhone phone, std::uint32_t hookSwitchDevs,
                                std::uint32_t hookSwitchMode) {
    return svc().run(ServiceFunction::phoneSetHookSwitch, phoneDeviceOf(phone),
                     QString::number(hookSwitchDevs), hookSwitchMode, [&] {
                         std::int32_t error = 0;
                         Service::OpenPhone* open = ownedPhone(phone, error);
                         if (!open)
                             return error;
                         const PhoneDeviceCaps& config = *svc().phoneDevice(open->device);
                         // At least one device must be named and each must be among the phone's
                         // hook-switch devices. The headset is refused even if the capabilities
                         // were to list it.
                         if (hookSwitchDevs == 0 || (hookSwitchDevs & ~config.hookSwitchDevs) ||
                             (hookSwitchDevs & PHONEHOOKSWITCHDEV_HEADSET))
                             return PHONEERR_INVALHOOKSWITCHDEV;
                         // Exactly one mode bit may be set. Clearing the lowest bit must leave
                         // nothing: 0x4 & 0x3 is 0 and passes, while 0x3 & 0x2 is 0x2 and fails.
                         // Zero needs its own test because it would pass this one, and the upper
                         // bound shuts out higher single bits.
                         const bool oneMode = hookSwitchMode != 0 &&
                                              (hookSwitchMode & (hookSwitchMode - 1)) == 0 &&
                                              hookSwitchMode <= PHONEHOOKSWITCHMODE_MICSPEAKER;
                         if (!oneMode)
                             return PHONEERR_INVALHOOKSWITCHMODE;
                         // The mode must suit each selected device. If handset and speaker are
                         // both named and only the handset supports it, the call is refused before
                         // the provider is asked, so neither is changed.
                         if (((hookSwitchDevs & PHONEHOOKSWITCHDEV_HANDSET) &&
                              !(config.handsetHookSwitchModes & hookSwitchMode)) ||
                             ((hookSwitchDevs & PHONEHOOKSWITCHDEV_SPEAKER) &&
                              !(config.speakerHookSwitchModes & hookSwitchMode)))
                             return PHONEERR_INVALHOOKSWITCHMODE;
                         const std::int32_t request = svc().newRequest();
                         // Copied out of the entry so that the provider call works on a plain
                         // value and does not reach through the pointer into the phone table.
                         const std::uint32_t device = open->device;
                         const std::int32_t reply = svc().holding([&] {
                             return svc().provider().setHookSwitch(device, hookSwitchDevs,
                                                                   hookSwitchMode);
                         });
                         // A provider failure travels in this reply under the request number; it
                         // does not become the return value. The reply is issued after holding has
                         // returned and before releaseHeld, and that order has to be kept.
                         svc().reply(Service::Kind::Phone, phone, request, reply);
                         svc().releaseHeld();
                         return request;
                     });
}

// Combines the live hook-switch, volume and gain state from the provider with owner and monitor
// counts taken from the service's own table.
std::int32_t phoneGetStatus(HPhone phone, Record& phoneStatus) {
    return svc().run(ServiceFunction::phoneGetStatus, phoneDeviceOf(phone), {}, 0, [&] {
        const auto it = svc().phones.find(phone);
        if (it == svc().phones.end())
            return PHONEERR_INVALPHONEHANDLE;
        const std::uint32_t device = it->second.device;
        const PhoneState status = svc().provider().phoneState(device);
        std::uint32_t owners = 0, monitors = 0;
        // Counts the open handles on the same device, whichever application holds them and
        // including the one asked about. One owner and two monitors give 1 and 2; handles on other
        // devices are skipped.
        for (const auto& [h, p] : svc().phones) {
            if (p.device != device)
                continue;
            (p.privilege == PHONEPRIVILEGE_OWNER ? owners : monitors) += 1;
        }
        using S = PhoneStatusLayout;
        RecordImage image(S::FixedSize);
        image.setWord(S::StatusFlags, 0x1 /* connected */);
        image.setWord(S::NumOwners, owners);
        image.setWord(S::NumMonitors, monitors);
        image.setWord(S::HandsetHookSwitchMode, status.handsetMode);
        image.setWord(S::SpeakerHookSwitchMode, status.speakerMode);
        image.setWord(S::SpeakerVolume, status.speakerVolume);
        image.setWord(S::SpeakerGain, status.speakerGain);
        return image.copyInto(phoneStatus, PHONEERR_STRUCTURETOOSMALL);
    });
}

namespace {

// The speaker's volume or gain, the one hook-switch device that has them.
std::int32_t getLevel(HPhone phone, std::uint32_t dev, std::uint32_t& value, PhoneLevel level) {
    // Looks the handle up directly instead of through ownedPhone, because reading a level is
    // allowed to monitors as well. The value is written only when all checks have passed.
    const auto it = svc().phones.find(phone);
    if (it == svc().phones.end())
        return PHONEERR_INVALPHONEHANDLE;
    const PhoneDeviceCaps& config = *svc().phoneDevice(it->second.device);
    const std::uint32_t flags = level == PhoneLevel::Volume ? config.volumeFlags : config.gainFlags;
    // Equality admits the speaker alone, so a mask that combines it with the handset is refused.
    // The second test then asks whether this phone's speaker supports the chosen level at all.
    if (dev != PHONEHOOKSWITCHDEV_SPEAKER || !(flags & dev))
        return PHONEERR_INVALHOOKSWITCHDEV;
    const PhoneState status = svc().provider().phoneState(it->second.device);
    value = level == PhoneLevel::Volume ? status.speakerVolume : status.speakerGain;
    return 0;
}

// Common path for setting volume and gain. It requires an owner handle, in contrast to getLevel,
// and answers in the same way as phoneSetHookSwitch: a request number now, the provider's outcome
// through reply.
std::int32_t setLevel(HPhone phone, std::uint32_t dev, std::uint32_t value, PhoneLevel level) {
    std::int32_t error = 0;
    Service::OpenPhone* open = ownedPhone(phone, error);
    if (!open)
        return error;
    const PhoneDeviceCaps& config = *svc().phoneDevice(open->device);
    const std::uint32_t flags = level == PhoneLevel::Volume ? config.volumeFlags : config.gainFlags;
    if (dev != PHONEHOOKSWITCHDEV_SPEAKER || !(flags & dev))
        return PHONEERR_INVALHOOKSWITCHDEV;
    // Levels run from 0 to 0xFFFF inclusive; 0x10000 is refused here, before a request number has
    // been taken.
    if (value > 0xFFFF)
        return PHONEERR_INVALPARAM;
    // From here on the call counts as accepted, so even a provider error is reported through reply
    // and the caller still gets the request number.
    const std::int32_t request = svc().newRequest();
    const std::uint32_t device = open->device;
    const std::int32_t reply =
        svc().holding([&] { return svc().provider().setLevel(device, level, value); });
    // Must precede releaseHeld, as in phoneSetHookSwitch.
    svc().reply(Service::Kind::Phone, phone, request, reply);
    svc().releaseHeld();
    return request;
}

} // namespace

std::int32_t phoneGetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& volume) {
    return svc().run(ServiceFunction::phoneGetVolume, phoneDeviceOf(phone), {}, hookSwitchDev,
                     [&] { return getLevel(phone, hookSwitchDev, volume, PhoneLevel::Volume); });
}

// The setters give run the device as text and the level as the number, whereas the getters have no
// level yet and give it the device as the number.
std::int32_t phoneSetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t volume) {
    return svc().run(ServiceFunction::phoneSetVolume, phoneDeviceOf(phone),
                     QString::number(hookSwitchDev), volume,
                     [&] { return setLevel(phone, hookSwitchDev, volume, PhoneLevel::Volume); });
}

// Differs from phoneGetVolume only in the level it selects, which makes getLevel test the gain
// flags and return the speaker's gain.
std::int32_t phoneGetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& gain) {
    return svc().run(ServiceFunction::phoneGetGain, phoneDeviceOf(phone), {}, hookSwitchDev,
                     [&] { return getLevel(phone, hookSwitchDev, gain, PhoneLevel::Gain); });
}

// An owner handle is needed, and a positive result is a request number and not yet a sign that the
// gain has changed.
std::int32_t phoneSetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t gain) {
    return svc().run(ServiceFunction::phoneSetGain, phoneDeviceOf(phone),
                     QString::number(hookSwitchDev), gain,
                     [&] { return setLevel(phone, hookSwitchDev, gain, PhoneLevel::Gain); });
}

std::int32_t phoneConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                               const QString& deviceClass) {
    return svc().run(ServiceFunction::phoneConfigDialog, deviceID, deviceClass, 0, [&] {
        if (!svc().phoneDevice(deviceID))
            return PHONEERR_BADDEVICEID;
        return svc().provider().configDialog(true, deviceID, ownerWindow);
    });
}

} // namespace platform::telephony
