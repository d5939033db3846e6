#pragma once

// The telephony service: line and phone devices, calls, touch-tone digits, caller identity,
// dialing locations and the line's wave devices.
//
// One service state per process (this is a shared library so that the program and the control
// library share it). Everything runs on the main thread. Results are 0 for success and a
// negative LINEERR_/PHONEERR_ code for failure; asynchronous requests return a positive request
// id and later a LINE_REPLY / PHONE_REPLY message. Messages reach an application's callback in
// order, each on a later turn of the event loop of the runtime the application initialised
// with, never inside the call that caused them; none reaches an application after its shutdown,
// nor names a call handle, line or phone that was released or closed before its delivery.
//
// The devices are a provider's (Provider.h); the telephony configuration file names which.
//
// Records are byte blocks the caller allocates with their total size in the first word; the
// service fills what fits and reports the needed and used sizes. Field offsets are those of the
// published 1.4 layouts and are named below.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::runtime {
class Runtime;
}

namespace platform::telephony {

using HLineApp = std::uint32_t;
using HLine = std::uint32_t;
using HCall = std::uint32_t;
using HPhoneApp = std::uint32_t;
using HPhone = std::uint32_t;

// A caller-allocated record: zeroed, its total size (word 0) set to its byte size. Every read
// and write is bounds-checked and throws common::RuntimeError 9 (subscript out of range) when it
// falls outside the block.
class Record {
public:
    explicit Record(std::uint32_t size);

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint32_t totalSize() const { return word(0); }
    std::uint32_t neededSize() const { return word(4); }
    std::uint32_t usedSize() const { return word(8); }

    std::uint32_t word(std::size_t offset) const;
    void setWord(std::size_t offset, std::uint32_t value);
    std::uint16_t halfWord(std::size_t offset) const;
    std::uint8_t byte(std::size_t offset) const;
    QByteArray bytes(std::size_t offset, std::size_t length) const;
    void setBytes(std::size_t offset, const QByteArray& data);
    // The bytes of a variable field whose size and offset words are at these offsets.
    QByteArray field(std::size_t sizeWordOffset, std::size_t offsetWordOffset) const;

    const QByteArray& data() const { return bytes_; }

private:
    void check(std::size_t offset, std::size_t length) const;
    QByteArray bytes_;
};

// ---- record layouts (byte offsets) ----

struct VarStringLayout {
    static constexpr std::size_t FixedSize = 24;
    static constexpr std::size_t StringFormat = 12, StringSize = 16, StringOffset = 20;
};

struct LineDevCapsLayout {
    static constexpr std::size_t FixedSize = 240;
    static constexpr std::size_t ProviderInfoSize = 12, ProviderInfoOffset = 16;
    static constexpr std::size_t SwitchInfoSize = 20, SwitchInfoOffset = 24;
    static constexpr std::size_t PermanentLineID = 28;
    static constexpr std::size_t LineNameSize = 32, LineNameOffset = 36;
    static constexpr std::size_t StringFormat = 40, AddressModes = 44, NumAddresses = 48;
    static constexpr std::size_t BearerModes = 52, MaxRate = 56, MediaModes = 60;
    static constexpr std::size_t GenerateToneModes = 64, GenerateToneMaxNumFreq = 68;
    static constexpr std::size_t GenerateDigitModes = 72, MonitorToneMaxNumFreq = 76;
    static constexpr std::size_t MonitorToneMaxNumEntries = 80, MonitorDigitModes = 84;
    static constexpr std::size_t DevCapFlags = 112, MaxNumActiveCalls = 116, AnswerMode = 120;
    static constexpr std::size_t RingModes = 124, LineStates = 128;
    static constexpr std::size_t NumTerminals = 204, LineFeatures = 236;
};

struct LineAddressCapsLayout {
    static constexpr std::size_t FixedSize = 180;
    static constexpr std::size_t LineDeviceID = 12, AddressSize = 16, AddressOffset = 20;
    static constexpr std::size_t AddressSharing = 32, AddressStates = 36, CallInfoStates = 40;
    static constexpr std::size_t CallerIDFlags = 44, CalledIDFlags = 48, CallStates = 64;
    static constexpr std::size_t MaxNumActiveCalls = 84, AddressFeatures = 176;
};

struct LineCallParamsLayout {
    static constexpr std::size_t FixedSize = 176;
    static constexpr std::size_t BearerMode = 4, MinRate = 8, MaxRate = 12, MediaMode = 16;
};

struct LineCallInfoLayout {
    static constexpr std::size_t FixedSize = 296;
    static constexpr std::size_t HLine = 12, LineDeviceID = 16, AddressID = 20, BearerMode = 24;
    static constexpr std::size_t MediaMode = 32, CallStates = 52, MonitorDigitModes = 56;
    static constexpr std::size_t Origin = 80, Reason = 84, CountryCode = 100;
    static constexpr std::size_t CallerIDFlags = 108, CallerIDSize = 112, CallerIDOffset = 116;
    static constexpr std::size_t CallerIDNameSize = 120, CallerIDNameOffset = 124;
    static constexpr std::size_t CalledIDFlags = 128, CalledIDSize = 132, CalledIDOffset = 136;
};

struct LineTranslateOutputLayout {
    static constexpr std::size_t FixedSize = 40;
    static constexpr std::size_t DialableStringSize = 12, DialableStringOffset = 16;
    static constexpr std::size_t DisplayableStringSize = 20, DisplayableStringOffset = 24;
    static constexpr std::size_t CurrentCountry = 28, DestCountry = 32, TranslateResults = 36;
};

struct LineTranslateCapsLayout {
    static constexpr std::size_t FixedSize = 44;
    static constexpr std::size_t NumLocations = 12, LocationListSize = 16;
    static constexpr std::size_t LocationListOffset = 20, CurrentLocationID = 24;
    static constexpr std::size_t NumCards = 28, CardListSize = 32, CardListOffset = 36;
    static constexpr std::size_t CurrentPreferredCardID = 40;
};

// One entry of the location list; its size and offset words count from the start of the
// translate-capabilities record.
struct LineLocationEntryLayout {
    static constexpr std::size_t Size = 68;
    static constexpr std::size_t PermanentLocationID = 0;
    static constexpr std::size_t LocationNameSize = 4, LocationNameOffset = 8;
    static constexpr std::size_t CountryCode = 12, CityCodeSize = 16, CityCodeOffset = 20;
    static constexpr std::size_t CountryID = 52;
};

struct PhoneCapsLayout {
    static constexpr std::size_t FixedSize = 144;
    static constexpr std::size_t ProviderInfoSize = 12, ProviderInfoOffset = 16;
    static constexpr std::size_t PhoneInfoSize = 20, PhoneInfoOffset = 24;
    static constexpr std::size_t PermanentPhoneID = 28, PhoneNameSize = 32, PhoneNameOffset = 36;
    static constexpr std::size_t StringFormat = 40, PhoneStates = 44, HookSwitchDevs = 48;
    static constexpr std::size_t HandsetHookSwitchModes = 52, SpeakerHookSwitchModes = 56;
    static constexpr std::size_t HeadsetHookSwitchModes = 60, VolumeFlags = 64, GainFlags = 68;
};

struct PhoneStatusLayout {
    static constexpr std::size_t FixedSize = 100;
    static constexpr std::size_t StatusFlags = 12, NumOwners = 16, NumMonitors = 20;
    static constexpr std::size_t HandsetHookSwitchMode = 32, HandsetVolume = 36, HandsetGain = 40;
    static constexpr std::size_t SpeakerHookSwitchMode = 44, SpeakerVolume = 48, SpeakerGain = 52;
    static constexpr std::size_t HeadsetHookSwitchMode = 56, HeadsetVolume = 60, HeadsetGain = 64;
};

struct LineExtensionID {
    std::array<std::uint32_t, 4> words{};
};

// ---- constants ----

inline constexpr std::uint32_t TAPI_VERSION_1_3 = 0x10003; // lowest version the service speaks
inline constexpr std::uint32_t TAPI_VERSION_1_4 = 0x10004; // highest version the service speaks

// Line messages (callback dwMessage).
inline constexpr std::uint32_t LINE_ADDRESSSTATE = 0;
inline constexpr std::uint32_t LINE_CALLINFO = 1;
inline constexpr std::uint32_t LINE_CALLSTATE = 2;
inline constexpr std::uint32_t LINE_CLOSE = 3;
inline constexpr std::uint32_t LINE_GENERATE = 7;
inline constexpr std::uint32_t LINE_LINEDEVSTATE = 8;
inline constexpr std::uint32_t LINE_MONITORDIGITS = 9;
inline constexpr std::uint32_t LINE_REPLY = 12;
// Phone messages.
inline constexpr std::uint32_t PHONE_CLOSE = 15;
inline constexpr std::uint32_t PHONE_REPLY = 17;
inline constexpr std::uint32_t PHONE_STATE = 18;

// Call states (LINE_CALLSTATE dwParam1).
inline constexpr std::uint32_t LINECALLSTATE_IDLE = 0x1;
inline constexpr std::uint32_t LINECALLSTATE_OFFERING = 0x2;
inline constexpr std::uint32_t LINECALLSTATE_ACCEPTED = 0x4;
inline constexpr std::uint32_t LINECALLSTATE_DIALTONE = 0x8;
inline constexpr std::uint32_t LINECALLSTATE_DIALING = 0x10;
inline constexpr std::uint32_t LINECALLSTATE_RINGBACK = 0x20;
inline constexpr std::uint32_t LINECALLSTATE_BUSY = 0x40;
inline constexpr std::uint32_t LINECALLSTATE_SPECIALINFO = 0x80;
inline constexpr std::uint32_t LINECALLSTATE_CONNECTED = 0x100;
inline constexpr std::uint32_t LINECALLSTATE_PROCEEDING = 0x200;
inline constexpr std::uint32_t LINECALLSTATE_DISCONNECTED = 0x4000;
inline constexpr std::uint32_t LINECALLSTATE_UNKNOWN = 0x8000;

// Call-information items (LINE_CALLINFO dwParam1, bit set).
inline constexpr std::uint32_t LINECALLINFOSTATE_CALLERID = 0x8000;
inline constexpr std::uint32_t LINECALLINFOSTATE_CALLEDID = 0x10000;

// Caller-ID flags.
inline constexpr std::uint32_t LINECALLPARTYID_BLOCKED = 0x1;
inline constexpr std::uint32_t LINECALLPARTYID_OUTOFAREA = 0x2;
inline constexpr std::uint32_t LINECALLPARTYID_NAME = 0x4;
inline constexpr std::uint32_t LINECALLPARTYID_ADDRESS = 0x8;
inline constexpr std::uint32_t LINECALLPARTYID_PARTIAL = 0x10;
inline constexpr std::uint32_t LINECALLPARTYID_UNKNOWN = 0x20;
inline constexpr std::uint32_t LINECALLPARTYID_UNAVAIL = 0x40;

// Modes of the BUSY, DIALTONE and DISCONNECTED call states (LINE_CALLSTATE dwParam2).
inline constexpr std::uint32_t LINEBUSYMODE_UNKNOWN = 0x4;
inline constexpr std::uint32_t LINEDIALTONEMODE_UNKNOWN = 0x10;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NORMAL = 0x1;
inline constexpr std::uint32_t LINEDISCONNECTMODE_BUSY = 0x20;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NOANSWER = 0x40;
inline constexpr std::uint32_t LINEDISCONNECTMODE_UNAVAIL = 0x800;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NODIALTONE = 0x1000;

// Line device states (LINE_LINEDEVSTATE dwParam1; lineSetStatusMessages).
inline constexpr std::uint32_t LINEDEVSTATE_OTHER = 0x1;
inline constexpr std::uint32_t LINEDEVSTATE_RINGING = 0x2;
inline constexpr std::uint32_t LINEDEVSTATE_CONNECTED = 0x4;
inline constexpr std::uint32_t LINEDEVSTATE_DISCONNECTED = 0x8;
inline constexpr std::uint32_t LINEADDRESSSTATE_OTHER = 0x1;
inline constexpr std::uint32_t LINEADDRESSSTATE_DEVSPECIFIC = 0x2;

// Privileges and media modes.
inline constexpr std::uint32_t LINECALLPRIVILEGE_NONE = 0x1;
inline constexpr std::uint32_t LINECALLPRIVILEGE_MONITOR = 0x2;
inline constexpr std::uint32_t LINECALLPRIVILEGE_OWNER = 0x4;
inline constexpr std::uint32_t LINEMEDIAMODE_UNKNOWN = 0x2;
inline constexpr std::uint32_t LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;
inline constexpr std::uint32_t LINEMEDIAMODE_AUTOMATEDVOICE = 0x8;
inline constexpr std::uint32_t LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr std::uint32_t LINEBEARERMODE_VOICE = 0x1;

// Digit modes, call select, string formats, generate end.
inline constexpr std::uint32_t LINEDIGITMODE_PULSE = 0x1;
inline constexpr std::uint32_t LINEDIGITMODE_DTMF = 0x2;
inline constexpr std::uint32_t LINEDIGITMODE_DTMFEND = 0x4;
inline constexpr std::uint32_t LINECALLSELECT_LINE = 0x1;
inline constexpr std::uint32_t LINECALLSELECT_ADDRESS = 0x2;
inline constexpr std::uint32_t LINECALLSELECT_CALL = 0x4;
inline constexpr std::uint32_t STRINGFORMAT_ASCII = 0x1;
inline constexpr std::uint32_t STRINGFORMAT_BINARY = 0x4;
inline constexpr std::uint32_t LINEGENERATETERM_DONE = 0x1;

// Phone states, hook-switch devices and modes.
inline constexpr std::uint32_t PHONESTATE_HANDSETHOOKSWITCH = 0x200;
inline constexpr std::uint32_t PHONESTATE_SPEAKERHOOKSWITCH = 0x1000;
inline constexpr std::uint32_t PHONEHOOKSWITCHDEV_HANDSET = 0x1;
inline constexpr std::uint32_t PHONEHOOKSWITCHDEV_SPEAKER = 0x2;
inline constexpr std::uint32_t PHONEHOOKSWITCHDEV_HEADSET = 0x4;
inline constexpr std::uint32_t PHONEHOOKSWITCHMODE_ONHOOK = 0x1;
inline constexpr std::uint32_t PHONEHOOKSWITCHMODE_MIC = 0x2;
inline constexpr std::uint32_t PHONEHOOKSWITCHMODE_SPEAKER = 0x4;
inline constexpr std::uint32_t PHONEHOOKSWITCHMODE_MICSPEAKER = 0x8;
inline constexpr std::uint32_t PHONEPRIVILEGE_MONITOR = 0x1;
inline constexpr std::uint32_t PHONEPRIVILEGE_OWNER = 0x2;

// Line error codes.
inline constexpr std::int32_t LINEERR_ALLOCATED = static_cast<std::int32_t>(0x80000001);
inline constexpr std::int32_t LINEERR_BADDEVICEID = static_cast<std::int32_t>(0x80000002);
inline constexpr std::int32_t LINEERR_CALLUNAVAIL = static_cast<std::int32_t>(0x80000005);
inline constexpr std::int32_t LINEERR_INCOMPATIBLEAPIVERSION =
    static_cast<std::int32_t>(0x8000000C);
inline constexpr std::int32_t LINEERR_INUSE = static_cast<std::int32_t>(0x8000000F);
inline constexpr std::int32_t LINEERR_INVALADDRESS = static_cast<std::int32_t>(0x80000010);
inline constexpr std::int32_t LINEERR_INVALADDRESSID = static_cast<std::int32_t>(0x80000011);
inline constexpr std::int32_t LINEERR_INVALAPPHANDLE = static_cast<std::int32_t>(0x80000014);
inline constexpr std::int32_t LINEERR_INVALCALLHANDLE = static_cast<std::int32_t>(0x80000018);
inline constexpr std::int32_t LINEERR_INVALCALLPARAMS = static_cast<std::int32_t>(0x80000019);
inline constexpr std::int32_t LINEERR_INVALCALLSELECT = static_cast<std::int32_t>(0x8000001B);
inline constexpr std::int32_t LINEERR_INVALCALLSTATE = static_cast<std::int32_t>(0x8000001C);
inline constexpr std::int32_t LINEERR_INVALCARD = static_cast<std::int32_t>(0x8000001E);
inline constexpr std::int32_t LINEERR_INVALCOUNTRYCODE = static_cast<std::int32_t>(0x80000022);
inline constexpr std::int32_t LINEERR_INVALDEVICECLASS = static_cast<std::int32_t>(0x80000023);
inline constexpr std::int32_t LINEERR_INVALDIGITLIST = static_cast<std::int32_t>(0x80000026);
inline constexpr std::int32_t LINEERR_INVALDIGITMODE = static_cast<std::int32_t>(0x80000027);
inline constexpr std::int32_t LINEERR_INVALLINEHANDLE = static_cast<std::int32_t>(0x8000002B);
inline constexpr std::int32_t LINEERR_INVALLINESTATE = static_cast<std::int32_t>(0x8000002C);
inline constexpr std::int32_t LINEERR_INVALLOCATION = static_cast<std::int32_t>(0x8000002D);
inline constexpr std::int32_t LINEERR_INVALMEDIAMODE = static_cast<std::int32_t>(0x8000002F);
inline constexpr std::int32_t LINEERR_INVALPARAM = static_cast<std::int32_t>(0x80000032);
inline constexpr std::int32_t LINEERR_INVALPOINTER = static_cast<std::int32_t>(0x80000035);
inline constexpr std::int32_t LINEERR_INVALPRIVSELECT = static_cast<std::int32_t>(0x80000036);
inline constexpr std::int32_t LINEERR_NODEVICE = static_cast<std::int32_t>(0x80000042);
inline constexpr std::int32_t LINEERR_NODRIVER = static_cast<std::int32_t>(0x80000043);
inline constexpr std::int32_t LINEERR_NOTOWNER = static_cast<std::int32_t>(0x80000046);
inline constexpr std::int32_t LINEERR_OPERATIONFAILED = static_cast<std::int32_t>(0x80000048);
inline constexpr std::int32_t LINEERR_OPERATIONUNAVAIL = static_cast<std::int32_t>(0x80000049);
inline constexpr std::int32_t LINEERR_RESOURCEUNAVAIL = static_cast<std::int32_t>(0x8000004B);
inline constexpr std::int32_t LINEERR_STRUCTURETOOSMALL = static_cast<std::int32_t>(0x8000004D);
inline constexpr std::int32_t LINEERR_UNINITIALIZED = static_cast<std::int32_t>(0x80000050);
inline constexpr std::int32_t LINEERR_USERUSERINFOTOOBIG = static_cast<std::int32_t>(0x80000051);

// Phone error codes.
inline constexpr std::int32_t PHONEERR_BADDEVICEID = static_cast<std::int32_t>(0x90000002);
inline constexpr std::int32_t PHONEERR_INCOMPATIBLEAPIVERSION =
    static_cast<std::int32_t>(0x90000003);
inline constexpr std::int32_t PHONEERR_INUSE = static_cast<std::int32_t>(0x90000006);
inline constexpr std::int32_t PHONEERR_INVALAPPHANDLE = static_cast<std::int32_t>(0x90000007);
inline constexpr std::int32_t PHONEERR_INVALDEVICECLASS = static_cast<std::int32_t>(0x9000000D);
inline constexpr std::int32_t PHONEERR_INVALHOOKSWITCHDEV = static_cast<std::int32_t>(0x9000000F);
inline constexpr std::int32_t PHONEERR_INVALHOOKSWITCHMODE = static_cast<std::int32_t>(0x90000010);
inline constexpr std::int32_t PHONEERR_INVALPARAM = static_cast<std::int32_t>(0x90000012);
inline constexpr std::int32_t PHONEERR_INVALPHONEHANDLE = static_cast<std::int32_t>(0x90000013);
inline constexpr std::int32_t PHONEERR_INVALPHONESTATE = static_cast<std::int32_t>(0x90000014);
inline constexpr std::int32_t PHONEERR_INVALPRIVILEGE = static_cast<std::int32_t>(0x90000016);
inline constexpr std::int32_t PHONEERR_NOTOWNER = static_cast<std::int32_t>(0x9000001B);
inline constexpr std::int32_t PHONEERR_OPERATIONFAILED = static_cast<std::int32_t>(0x9000001C);
inline constexpr std::int32_t PHONEERR_OPERATIONUNAVAIL = static_cast<std::int32_t>(0x9000001D);
inline constexpr std::int32_t PHONEERR_STRUCTURETOOSMALL = static_cast<std::int32_t>(0x90000021);
inline constexpr std::int32_t PHONEERR_UNINITIALIZED = static_cast<std::int32_t>(0x90000023);

// Wave-out results.
inline constexpr std::int32_t MMSYSERR_NOERROR = 0;
inline constexpr std::int32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr std::int32_t WAVERR_BADFORMAT = 32;
inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// ---- callbacks ----

// (hDevice, dwMessage, dwInstance, dwParam1, dwParam2, dwParam3). For call messages hDevice is
// the call handle, for line-device messages the line handle, for phone messages the phone handle;
// dwInstance is the value given when the device was opened (0 for replies).
using LineCallback = std::function<void(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                        std::uint32_t, std::uint32_t)>;
using PhoneCallback = LineCallback;

// ---- line functions ----

// Registers an application; its messages are delivered through the runtime's post().
std::int32_t lineInitialize(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                            LineCallback callback, const QString& appName, std::uint32_t& numDevs);
// The same with a version exchange: apiVersion in = highest the caller speaks (at least 1.0), out
// = highest the service speaks. params is an optional initialisation-parameters record.
std::int32_t lineInitializeEx(HLineApp& lineApp, platform::runtime::Runtime& runtime,
                              LineCallback callback, const QString& appName, std::uint32_t& numDevs,
                              std::uint32_t& apiVersion, const Record* params);
// Closes the application's lines and phones and forgets its queued messages.
std::int32_t lineShutdown(HLineApp lineApp);

std::int32_t lineNegotiateAPIVersion(HLineApp lineApp, std::uint32_t deviceID,
                                     std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                     std::uint32_t& apiVersion, LineExtensionID& extensionID);
std::int32_t lineGetDevCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                            std::uint32_t extVersion, Record& lineDevCaps);
std::int32_t lineGetAddressCaps(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t addressID,
                                std::uint32_t apiVersion, std::uint32_t extVersion,
                                Record& addressCaps);

// privileges: LINECALLPRIVILEGE_*; callParams may be null.
std::int32_t lineOpen(HLineApp lineApp, std::uint32_t deviceID, HLine& line,
                      std::uint32_t apiVersion, std::uint32_t extVersion,
                      std::uint32_t callbackInstance, std::uint32_t privileges,
                      std::uint32_t mediaModes, const Record* callParams);
std::int32_t lineClose(HLine line);
// A VARSTRING whose data (byte 24 on) holds the device id of the class ("tapi/phone",
// "wave/out", "wave/in") as one binary word.
std::int32_t lineGetID(HLine line, std::uint32_t addressID, HCall call, std::uint32_t select,
                       Record& deviceID, const QString& deviceClass);
std::int32_t lineSetStatusMessages(HLine line, std::uint32_t lineStates,
                                   std::uint32_t addressStates);

// Asynchronous. On acceptance call is set at once; the LINE_REPLY tells whether the dial
// started. A failed reply leaves the handle invalid.
std::int32_t lineMakeCall(HLine line, HCall& call, const QString& destAddress,
                          std::uint32_t countryCode, const Record* callParams);
std::int32_t lineAnswer(HCall call, const QByteArray& userUserInfo, std::uint32_t size);
std::int32_t lineDrop(HCall call, const QByteArray& userUserInfo, std::uint32_t size);
std::int32_t lineDeallocateCall(HCall call);
// duration 0 = the provider's default.
std::int32_t lineGenerateDigits(HCall call, std::uint32_t digitMode, const QString& digits,
                                std::uint32_t duration);
// digitModes 0 stops the watch.
std::int32_t lineMonitorDigits(HCall call, std::uint32_t digitModes);
std::int32_t lineGetCallInfo(HCall call, Record& callInfo);

// ---- dialing locations ----

std::int32_t lineGetTranslateCaps(HLineApp lineApp, std::uint32_t apiVersion,
                                  Record& translateCaps);
std::int32_t lineSetCurrentLocation(HLineApp lineApp, std::uint32_t location);
std::int32_t lineTranslateAddress(HLineApp lineApp, std::uint32_t deviceID,
                                  std::uint32_t apiVersion, const QString& addressIn,
                                  std::uint32_t card, std::uint32_t translateOptions,
                                  Record& translateOutput);
// The current location's country and city codes, each zero-terminated in its 8 bytes.
std::int32_t tapiGetLocationInfo(std::array<char, 8>& countryCode, std::array<char, 8>& cityCode);

// Dialogs; ownerWindow is the native id of the window that owns them (0 for none).
std::int32_t lineTranslateDialog(HLineApp lineApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                                 std::uintptr_t ownerWindow, const QString& addressIn);
std::int32_t lineConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                              const QString& deviceClass);

// ---- phone functions ----

std::int32_t phoneInitialize(HPhoneApp& phoneApp, platform::runtime::Runtime& runtime,
                             PhoneCallback callback, const QString& appName,
                             std::uint32_t& numDevs);
std::int32_t phoneShutdown(HPhoneApp phoneApp);
std::int32_t phoneNegotiateAPIVersion(HPhoneApp phoneApp, std::uint32_t deviceID,
                                      std::uint32_t apiLowVersion, std::uint32_t apiHighVersion,
                                      std::uint32_t& apiVersion, LineExtensionID& extensionID);
std::int32_t phoneGetDevCaps(HPhoneApp phoneApp, std::uint32_t deviceID, std::uint32_t apiVersion,
                             std::uint32_t extVersion, Record& phoneCaps);
// privilege: PHONEPRIVILEGE_*.
std::int32_t phoneOpen(HPhoneApp phoneApp, std::uint32_t deviceID, HPhone& phone,
                       std::uint32_t apiVersion, std::uint32_t extVersion,
                       std::uint32_t callbackInstance, std::uint32_t privilege);
std::int32_t phoneClose(HPhone phone);
std::int32_t phoneSetStatusMessages(HPhone phone, std::uint32_t phoneStates,
                                    std::uint32_t buttonModes, std::uint32_t buttonStates);
// Asynchronous (PHONE_REPLY).
std::int32_t phoneSetHookSwitch(HPhone phone, std::uint32_t hookSwitchDevs,
                                std::uint32_t hookSwitchMode);
std::int32_t phoneGetStatus(HPhone phone, Record& phoneStatus);
std::int32_t phoneGetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& volume);
// Asynchronous (PHONE_REPLY).
std::int32_t phoneSetVolume(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t volume);
std::int32_t phoneGetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t& gain);
// Asynchronous (PHONE_REPLY).
std::int32_t phoneSetGain(HPhone phone, std::uint32_t hookSwitchDev, std::uint32_t gain);
std::int32_t phoneConfigDialog(std::uint32_t deviceID, std::uintptr_t ownerWindow,
                               const QString& deviceClass);

// ---- the line's wave devices ----

struct WaveFormat {
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSec = 8000;
    std::uint32_t avgBytesPerSec = 16000;
    std::uint16_t blockAlign = 2;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t extraSize = 0;
    bool operator==(const WaveFormat&) const = default;
};

// An open wave-out device: PCM written here is played into the line.
class WaveOut {
public:
    virtual ~WaveOut() = default;
    virtual const WaveFormat& format() const = 0;
    virtual void write(const QByteArray& pcm) = 0;
    // Runs once, on a later turn, when the last sample written so far has been played; writing
    // more before then moves it to the end of that. Replaces an earlier wish.
    virtual void whenPlayed(std::function<void()> done) = 0;
};

// An open wave-in device: what the line hears, in blocks, each on a later turn.
class WaveIn {
public:
    virtual ~WaveIn() = default;
    virtual const WaveFormat& format() const = 0;
    virtual void setHandler(std::function<void(const QByteArray& pcm)> handler) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// Asks whether the device plays the format, opening nothing: 0, WAVERR_BADFORMAT or
// MMSYSERR_BADDEVICEID.
std::int32_t waveOutQuery(std::uint32_t waveOutID, const WaveFormat& format);
// Opens the device for playing; its completions run on the runtime's loop. Null with the reason
// in result when refused.
std::unique_ptr<WaveOut> waveOutOpen(std::uint32_t waveOutID, const WaveFormat& format,
                                     platform::runtime::Runtime& runtime,
                                     std::int32_t* result = nullptr);
// Opens the device for recording; blocks arrive on the runtime's loop once started.
std::unique_ptr<WaveIn> waveInOpen(std::uint32_t waveInID, const WaveFormat& format,
                                   platform::runtime::Runtime& runtime,
                                   std::int32_t* result = nullptr);

} // namespace platform::telephony
