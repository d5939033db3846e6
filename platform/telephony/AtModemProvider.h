#pragma once

// The "atmodem" provider: one line, with its phone and wave-out device, per Hayes-compatible
// voice modem on a serial device, driven with the AT+V voice command set. Groups "modem0",
// "modem1", ... of the telephony configuration file name the modems (keys device, name).
// Voice data travels as 8-bit unsigned linear samples at 8000 Hz (AT+VSM=1,8000), DLE-shielded.

#include "platform/telephony/Provider.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::serial {
class SerialPort;
}

namespace platform::telephony {

// The voice data's shielding byte and what follows it.
inline constexpr char DLE = '\x10';
inline constexpr char ETX = '\x03';

// 16-bit little-endian signed PCM to 8-bit unsigned linear samples, each byte DLE doubled.
// An odd last byte is left out.
QByteArray voiceDataFromPcm(const QByteArray& pcm);
// What of a dial address may reach the modem's command line: digits, * # , + and the
// formatting characters space - ( ), which are left out. Empty when anything else is in it.
QByteArray modemDialString(const QString& address);

class AtModem;

class AtModemProvider final : public Provider {
public:
    using PortFactory = std::function<std::unique_ptr<serial::SerialPort>(const QString& device)>;
    struct Timeouts {
        int replyMs = 5000;   // an ordinary command's final result
        int dialMs = 60000;   // a dial until the far end answers or the line says why not
        int ringGapMs = 8000; // silence after a ring that ends an unanswered call
        int playLeadMs = 500; // voice data sent ahead of the modem's playing
    };

    explicit AtModemProvider(PortFactory ports);
    ~AtModemProvider() override;

    void setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }

    // ---- Provider ----
    void attach(ProviderEvents* events) override { events_ = events; }
    bool configure(QSettings& settings) override;
    std::uint32_t lineCount() const override;
    std::uint32_t phoneCount() const override { return lineCount(); }
    const LineDeviceCaps* lineCaps(std::uint32_t line) const override;
    const PhoneDeviceCaps* phoneCaps(std::uint32_t phone) const override;
    std::int32_t openLine(std::uint32_t line, platform::runtime::Runtime& runtime) override;
    void closeLine(std::uint32_t line) override;
    std::int32_t openPhone(std::uint32_t phone, platform::runtime::Runtime& runtime) override;
    void closePhone(std::uint32_t phone) override;
    std::int32_t dial(std::uint32_t line, const QString& address,
                      std::uint32_t countryCode) override;
    std::int32_t answer(std::uint32_t line) override;
    std::int32_t drop(std::uint32_t line) override;
    void endCall(std::uint32_t line) override;
    std::int32_t generateDigits(std::uint32_t line, const QString& digits, std::uint32_t digitMode,
                                std::uint32_t duration) override;
    std::int32_t monitorDigits(std::uint32_t line, std::uint32_t digitModes) override;
    PhoneState phoneState(std::uint32_t phone) const override;
    std::int32_t setHookSwitch(std::uint32_t phone, std::uint32_t hookSwitchDevs,
                               std::uint32_t mode) override;
    std::int32_t setLevel(std::uint32_t phone, PhoneLevel level, std::uint32_t value) override;
    std::int32_t queryWaveOut(std::uint32_t waveOutID, const WaveFormat& format) override;
    std::unique_ptr<WaveOut> openWaveOut(std::uint32_t waveOutID, const WaveFormat& format,
                                         platform::runtime::Runtime& runtime,
                                         std::int32_t& result) override;
    std::unique_ptr<WaveIn> openWaveIn(std::uint32_t waveInID, const WaveFormat& format,
                                       platform::runtime::Runtime& runtime,
                                       std::int32_t& result) override;
    std::int32_t configDialog(bool phone, std::uint32_t device,
                              std::uintptr_t ownerWindow) override;

private:
    friend class AtModem;
    AtModem* modem(std::uint32_t id) const;

    PortFactory ports_;
    Timeouts timeouts_;
    ProviderEvents* events_ = nullptr;
    std::vector<std::shared_ptr<AtModem>> modems_;
    // The configuration file the modems came from; their dialog writes back into it.
    QString configPath_;
};

// The process's atmodem provider, on real serial devices.
AtModemProvider& atModemProvider();

} // namespace platform::telephony
