/*
 * Exercises sending X10 commands, from SendX10Command through checksum and ready answers back to
 * RxIdle. The first group uses a real serial port against a simulator and compares whole
 * transcripts, where ">" marks bytes sent to the interface and "<" its answers. A send is an
 * address frame and a function frame, each answered by a checksum, acknowledged with 00 and closed
 * by 55. The second group uses a fake port and clock, feeds answers by hand and so can test
 * timeouts and reconnecting to the millisecond.
 */
#include "platform/serial/QtSerialPort.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/homeautomation/X10Fixture.h"
#include "tests/support/Cm11aSimulator.h"
#include "tests/support/PumpUntil.h"

using testsupport::pumpUntil;

using namespace homeautomation;
using namespace x10test;

// The protocol on a real port against the CM11A simulator; appliance house B with Lamp3 (B3)
// and Lamp5 (B5), sensor house A.
struct Cm11aSendRig {
    // The device path has to be in the store before InitSensor, which opens the port. The log is
    // cleared last, so tests start without the lines from connecting.
    Cm11aSendRig() {
        store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                          QStringLiteral("X10PortDevice1"), device.devicePath());
        // Houses count from 0 for A, so 0 is A and 1 is B.
        x10.setSensorHouse(0);
        x10.setAppHouse(1);
        lamp3.name = QStringLiteral("Lamp3");
        lamp5.name = QStringLiteral("Lamp5");
        x10.AddEntry(false, 3, 100, QString(), &lamp3, 3, false);
        x10.AddEntry(false, 5, 100, QString(), &lamp5, 3, false);
        x10.InitSensor(0, QStringLiteral("1"));
        host.log.clear();
    }

    // Sends and waits for the machine to come back to idle.
    bool send(std::int16_t function, std::int16_t header = 6, std::int16_t unit = 3) {
        x10.SendX10Command(x10.appHouseLetter(), x10.AppHouseCode, function, header, unit);
        // The state is also idle when a command was refused or given up, so a true result does not
        // prove success; the tests check the transcript, log or icon as well.
        return pumpUntil([&] { return x10.RxState() == X10Protocol::RxIdle; });
    }

    // Declaration order matters: the port refers to the store, and x10 refers to the runtime,
    // port, host and cameras, so these are built before it and destroyed after it.
    Cm11aSimulator device;
    platform::settings::MemorySettingsStore store;
    platform::serial::QtSerialPort port{store};
    platform::runtime::FakeRuntime runtime;
    FakeHost host;
    FakeCameras cameras;
    X10Protocol x10{runtime, port, host, cameras};
    FakeItem lamp3;
    FakeItem lamp5;
};

class Cm11aSend : public testing::Test, public Cm11aSendRig {};

TEST_F(Cm11aSend, OnOfB3) {
    ASSERT_TRUE(send(FunctionOn));
    // Each answer is the sum of the frame's two bytes: 04 + E2 = E6 for the address B3 and 06 + E2
    // = E8 for the function On.
    EXPECT_EQ(device.transcript(), QStringLiteral("> 04 E2 < E6 > 00 < 55 > 06 E2 < E8 > 00 < 55"));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Turn on Lamp3")});
    EXPECT_EQ(lamp3.icon, IconOn);
}

TEST_F(Cm11aSend, Transcripts) {
    struct Case {
        const char* name;
        std::function<void(Cm11aSimulator&)> script;
        std::int16_t function;
        std::int16_t header;
        const char* transcript;
        QStringList status;
        std::int16_t icon;
    };
    // A wrong checksum has the frame sent again up to three times, with one status line for each
    // repeat. The fourth wrong answer ends the send without a further line.
    const QStringList retries = {QStringLiteral("3 retry :1"), QStringLiteral("3 retry :2"),
                                 QStringLiteral("3 retry :3")};
    // The dim header holds the steps above its lowest three bits: 5 steps give 5 * 8 + 6 = 2E, 22
    // give B6. Checksums keep only the low byte, so 2E + E4 = 112 is answered with 12. A poll (5A)
    // in place of an expected answer ends the send there, yet the icon stays on; only giving up
    // after wrong checksums turns it back.
    const Case cases[] = {
        {"off",
         [](Cm11aSimulator&) {},
         FunctionOff,
         6,
         "> 04 E2 < E6 > 00 < 55 > 06 E3 < E9 > 00 < 55",
         {},
         IconOff},
        {"three wrong checksums", [](Cm11aSimulator& d) { d.answerWrongChecksum(3); }, FunctionOn,
         6, "> 04 E2 < E7 > 04 E2 < E7 > 04 E2 < E7 > 04 E2 < E6 > 00 < 55 > 06 E2 < E8 > 00 < 55",
         retries, IconOn},
        {"give up", [](Cm11aSimulator& d) { d.answerWrongChecksum(4); }, FunctionOn, 6,
         "> 04 E2 < E7 > 04 E2 < E7 > 04 E2 < E7 > 04 E2 < E7", retries, IconOff},
        {"poll at the address checksum",
         [](Cm11aSimulator& d) { d.answerPollInsteadOfChecksum(1); },
         FunctionOn,
         6,
         "> 04 E2 < 5A",
         {},
         IconOn},
        {"poll at the first ready",
         [](Cm11aSimulator& d) { d.answerPollInsteadOfReady(1); },
         FunctionOn,
         6,
         "> 04 E2 < E6 > 00 < 5A",
         {},
         IconOn},
        {"poll at the last ready",
         [](Cm11aSimulator& d) { d.answerPollInsteadOfReady(1, 1); },
         FunctionOn,
         6,
         "> 04 E2 < E6 > 00 < 55 > 06 E2 < E8 > 00 < 5A",
         {},
         IconOn},
        {"dim 5 steps",
         [](Cm11aSimulator&) {},
         FunctionDim,
         dimHeader(5),
         "> 04 E2 < E6 > 00 < 55 > 2E E4 < 12 > 00 < 55",
         {},
         IconOn},
        {"dim 11 steps",
         [](Cm11aSimulator&) {},
         FunctionDim,
         dimHeader(11),
         "> 04 E2 < E6 > 00 < 55 > 5E E4 < 42 > 00 < 55",
         {},
         IconOn},
        {"dim 22 steps",
         [](Cm11aSimulator&) {},
         FunctionDim,
         dimHeader(22),
         "> 04 E2 < E6 > 00 < 55 > B6 E4 < 9A > 00 < 55",
         {},
         IconOn},
        {"bright 21 steps",
         [](Cm11aSimulator&) {},
         FunctionBright,
         dimHeader(21),
         "> 04 E2 < E6 > 00 < 55 > AE E5 < 93 > 00 < 55",
         {},
         IconOn},
        {"status request",
         [](Cm11aSimulator&) {},
         StatusRequest,
         6,
         "> 04 E2 < E6 > 00 < 55 > 06 EF < F5 > 00 < 55",
         {},
         IconOff},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since scripted answers, log, icons and retry counts would
        // otherwise carry over.
        Cm11aSendRig fresh;
        c.script(fresh.device);
        ASSERT_TRUE(fresh.send(c.function, c.header)) << c.name;
        // Nothing more comes after the machine is back to idle.
        EXPECT_EQ(fresh.device.transcript(), QString::fromLatin1(c.transcript)) << c.name;
        EXPECT_EQ(fresh.host.status, c.status) << c.name;
        EXPECT_EQ(fresh.lamp3.icon, c.icon) << c.name;
    }
}

TEST_F(Cm11aSend, AfterAPollDuringASendTheNextPollIsAnswered) {
    // The poll ends the send, and the upload it announces is never fetched; the machine must still
    // be ready for another poll.
    device.answerPollInsteadOfChecksum(1);
    ASSERT_TRUE(send(FunctionOn));
    device.clearTranscript();
    // The first byte counts the three that follow. The 02 marks the second of the two data bytes
    // as a function, so E2 E2 reads as address B3, then On for house B.
    device.poll(QByteArray::fromHex("0302e2e2"));
    ASSERT_TRUE(pumpUntil([&] { return host.log.size() == 2; }));
    EXPECT_EQ(device.transcript(), QStringLiteral("< 5A > C3 < 03 02 E2 E2"));
    EXPECT_EQ(host.log.last(), QStringLiteral("Signal On from Lamp3"));
}

TEST_F(Cm11aSend, AFrameWhoseChecksumIsThePollByteGetsThrough) {
    x10.setAppHouse(6);     // G
    x10.Modules(0).Sid = 1; // G1: address 04 56, checksum 5A
    ASSERT_TRUE(send(FunctionOn, 6, 1));
    const QString expected = QStringLiteral("> 04 56 < 5A > 00 < 55 > 06 52 < 58 > 00 < 55");
    // The second half of the send is what matters here: taking 5A for a poll would end the
    // transcript after the address frame.
    ASSERT_TRUE(pumpUntil([&] { return device.transcript().size() >= expected.size(); }));
    EXPECT_EQ(device.transcript(), expected);
}

TEST_F(Cm11aSend, ASecondCommandWhileBusyIsRefusedSilently) {
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 5);
    // The refused command must leave the icon alone too, not only the port.
    EXPECT_EQ(lamp5.icon, IconOff);
    ASSERT_TRUE(pumpUntil([&] { return x10.RxState() == X10Protocol::RxIdle; }));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Turn on Lamp3")});
    // A frame of the second command would have gone out right behind the first.
    EXPECT_EQ(device.transcript(), QStringLiteral("> 04 E2 < E6 > 00 < 55 > 06 E2 < E8 > 00 < 55"));
}

TEST_F(Cm11aSend, ASendAbandonedAfterItsFunctionFrameDoesNotEndTheNextEarly) {
    // The second argument lets one checksum pass, so the address frame is confirmed and the poll
    // hits the function frame.
    device.answerPollInsteadOfChecksum(1, 1); // the function frame's checksum: a poll
    ASSERT_TRUE(send(FunctionOn));
    ASSERT_TRUE(pumpUntil([&] { return device.transcript().endsWith(QStringLiteral("< 5A")); }));
    device.clearTranscript();
    // If the machine still believed that the function frame was out, the first 55 of this send
    // would end it after the address of B5.
    ASSERT_TRUE(send(FunctionOff, 6, 5));
    const QString expected = QStringLiteral("> 04 E1 < E5 > 00 < 55 > 06 E3 < E9 > 00 < 55");
    ASSERT_TRUE(pumpUntil([&] { return device.transcript().size() >= expected.size(); }));
    EXPECT_EQ(device.transcript(), expected);
    EXPECT_EQ(lamp5.icon, IconOff);
}

TEST_F(Cm11aSend, RetriesCountAfreshForEverySend) {
    device.answerWrongChecksum(3);
    ASSERT_TRUE(send(FunctionOn));
    device.answerWrongChecksum(3);
    // Drops the three retry lines of the first send, so the count below belongs to the second
    // alone.
    host.status.clear();
    ASSERT_TRUE(send(FunctionOff));
    // With the count carried over, the first wrong answer here would already be the fourth and the
    // send would be given up.
    EXPECT_EQ(host.status.size(), 3);
    EXPECT_EQ(lamp3.icon, IconOff); // switched off, not given up
    EXPECT_EQ(x10.Modules(0).retryCount(), 3);
}

TEST_F(Cm11aSend, AGiveUpIsLoggedAsNotConfirmed) {
    device.answerWrongChecksum(4);
    ASSERT_TRUE(send(FunctionOn));
    EXPECT_EQ(host.log,
              QStringList{QStringLiteral("X10 interface did not confirm: Turn on Lamp3")});
    // The four wrong answers are used up, so this send is confirmed and logged in the usual way.
    ASSERT_TRUE(send(FunctionOff));
    EXPECT_EQ(host.log.last(), QStringLiteral("Turn off Lamp3"));
}

TEST_F(Cm11aSend, AGiveUpWithTheLostConnectionAlertLeavesTheIcon) {
    x10.Modules(0).LoseConnectAlert = true;
    device.answerWrongChecksum(4);
    ASSERT_TRUE(send(FunctionOn));
    // Without LoseConnectAlert the same four wrong checksums set the icon back to off, as in the
    // "give up" case.
    EXPECT_EQ(lamp3.icon, IconOn);
    EXPECT_EQ(x10.Modules(0).retryCount(), 0);
}

TEST_F(Cm11aSend, TheEndOfASendStepsATurnAllOnSequence) {
    // An index of 0 or more means that a sequence is running, and the end of a send asks the host
    // for the next step; -1 means none is, so nextSensor keeps its 1.
    x10.AllOnIndex = 0;
    ASSERT_TRUE(send(FunctionOn));
    EXPECT_EQ(host.nextSensor, 1);
    x10.AllOnIndex = -1;
    ASSERT_TRUE(send(FunctionOff));
    EXPECT_EQ(host.nextSensor, 1);
}

TEST_F(Cm11aSend, PowerFailAndUploadAnswers) {
    // A power fail is answered without an upload, so the later poll accounts for the only one
    // served.
    device.powerFail();
    ASSERT_TRUE(pumpUntil([&] { return device.powerFailsAnswered() == 1; }));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Power Fail from Sensor")});
    device.poll(QByteArray::fromHex("0302e2e2"));
    ASSERT_TRUE(pumpUntil([&] { return host.log.size() == 2; }));
    EXPECT_EQ(device.uploadsServed(), 1);
    EXPECT_EQ(lamp3.icon, IconOn);
}

TEST_F(Cm11aSend, APulledInterfaceIsReportedOnceAndTheSendGivenUp) {
    const QString lostLine = QStringLiteral("Error Connect to Comm Port 1");
    for (const bool midSend : {true, false}) {
        SCOPED_TRACE(midSend ? "pulled during a send" : "pulled, then written to");
        Cm11aSimulator fresh;
        // Each round has its own simulator on a new path, so the path is stored again and
        // InitSensor reopens the port there.
        store.SaveSetting(QStringLiteral("Pendrix"), QStringLiteral("setting"),
                          QStringLiteral("X10PortDevice1"), fresh.devicePath());
        x10.InitSensor(0, QStringLiteral("1"));
        host.log.clear();
        if (midSend) {
            // A silent device holds the machine at RxAwaitChecksum, so the unplugging is certain
            // to fall inside the send.
            fresh.setSilent(true);
            x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
            ASSERT_EQ(x10.RxState(), X10Protocol::RxAwaitChecksum);
            fresh.unplug();
        } else {
            fresh.unplug();
            // Nothing is under way in this round, so the loss has to come to light without a send
            // waiting for an answer.
            x10.RemoteX10command(QStringLiteral("B"), 3, FunctionOn);
        }
        ASSERT_TRUE(pumpUntil([&] { return host.log.contains(lostLine); }))
            << host.log.join(" | ").toStdString();
        EXPECT_EQ(x10.RxState(), X10Protocol::RxIdle);
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(x10.portLost());
        // Later commands and the passing time say nothing more.
        x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOff, 6, 5);
        // The condition is never true, so the event loop runs for the full 200 and a late second
        // report would show up.
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ(host.log.count(lostLine), 1) << host.log.join(" | ").toStdString();
        EXPECT_EQ(host.log.last(), lostLine);
    }
}

struct SendCommandsRig : X10Rig {
    // B3 is the only entry, so commands for other units have no module of their own.
    SendCommandsRig() {
        addAppliance(QStringLiteral("Lamp3"), 3, 100);
        open();
    }
};

class SendCommands : public testing::Test, public SendCommandsRig {};

TEST_F(SendCommands, WhatIsSentAndLogged) {
    struct Case {
        std::int16_t function;
        std::int16_t unit;
        const char* written;
        const char* line;
    };
    // AllUnitsOff and the light commands need no entry for unit 9: they are sent with the address
    // of Lamp3. A plain function for B4, which has no entry, writes nothing and is logged at once.
    // AllLightsOff is sent but leaves no line.
    const Case cases[] = {
        {AllUnitsOff, 9, "04 E2", "All Units Off"},
        {AllLightsOn, 9, "04 E2", "All Lights On"},
        {FunctionOn, 4, "", "Turn on B4"},
        {FunctionOff, 4, "", "Turn off B4"},
        {FunctionDim, 4, "", "Turn dim B4"},
        {FunctionBright, 3, "04 E2", "Turn Bright Lamp3"},
        {FunctionDim, 3, "04 E2", "Turn Dim Lamp3"},
        {StatusRequest, 4, "", ""},
        {AllLightsOff, 9, "04 E2", ""},
    };
    for (const Case& c : cases) {
        SendCommandsRig fresh;
        fresh.x10.SendX10Command(QStringLiteral("B"), fresh.x10.AppHouseCode, c.function, 6,
                                 c.unit);
        EXPECT_EQ(hex(fresh.port.written), QString::fromLatin1(c.written)) << c.function;
        const bool sent = *c.written != 0;
        if (sent) {
            EXPECT_TRUE(fresh.host.log.isEmpty()) << "logged once the interface confirms";
            // E6 confirms the address 04 E2, and the 55 after it makes the machine write its
            // function frame.
            fresh.feed("e6");
            fresh.feed("55");
            const QByteArray& w = fresh.port.written;
            // The function byte differs from case to case, so the checksum is worked out from the
            // last two bytes written. The inner casts keep bytes above 7F from turning negative,
            // and the outer one cuts the sum to eight bits.
            const auto sum = static_cast<std::uint8_t>(static_cast<std::uint8_t>(w[w.size() - 2]) +
                                                       static_cast<std::uint8_t>(w[w.size() - 1]));
            fresh.port.receive(QByteArray(1, static_cast<char>(sum)));
            fresh.feed("55");
            EXPECT_EQ(fresh.x10.RxState(), X10Protocol::RxIdle) << c.function;
        }
        EXPECT_EQ(fresh.host.log,
                  *c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{})
            << c.function;
    }
}

TEST_F(SendCommands, ALostPortIsTriedAgainEveryTenSecondsOnlyWhileDetecting) {
    const QString lostLine = QStringLiteral("Error Connect to Comm Port 1");
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
    port.hangUp();
    EXPECT_EQ(x10.RxState(), X10Protocol::RxIdle);
    EXPECT_EQ(host.log.count(lostLine), 1);
    // Taken after the loss, so only attempts to reopen can raise it.
    const int opens = port.openCount;

    cameras.isDetecting = false;
    runtime.advance(3 * X10Protocol::ReopenRetryMs);
    EXPECT_EQ(port.openCount, opens) << "no retry while not detecting";

    cameras.isDetecting = true;
    port.setOpenFails(true);
    // Three retries fall due and fail here, and none may log the loss again.
    runtime.advance(3 * X10Protocol::ReopenRetryMs);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(host.log.count(lostLine), 1) << "logged once per loss";

    port.setOpenFails(false);
    // The time so far was a whole number of retry periods, so the next attempt is due exactly one
    // period from here: not 1 ms earlier, and at once when that millisecond passes.
    runtime.advance(X10Protocol::ReopenRetryMs - 1);
    EXPECT_FALSE(port.isOpen());
    runtime.advance(1);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(host.log.last(), QStringLiteral("Connect to Comm Port 1"));
    EXPECT_FALSE(x10.portLost());
    // Leaves only the new send to compare, and shows that nothing of the lost one is repeated.
    port.written.clear();
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
    EXPECT_EQ(hex(port.written), QStringLiteral("04 E2"));

    // A second loss is reported again; the user's choice of the port reopens it at once.
    port.hangUp();
    EXPECT_EQ(host.log.count(lostLine), 2);
    // No time passes between the loss and this call, so the open port is not the work of the retry
    // timer.
    x10.InitSensor(0, QStringLiteral("1"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(x10.RxState(), X10Protocol::RxIdle);
}

TEST_F(SendCommands, AnInterfaceThatNeverAnswersIsSaidAndTheSendGivenUp) {
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
    // One millisecond short of the limit the send still waits for its checksum; the next one ends
    // it.
    runtime.advance(X10Protocol::AnswerWaitMs - 1);
    EXPECT_TRUE(host.log.isEmpty()) << "no success claimed";
    EXPECT_EQ(x10.RxState(), X10Protocol::RxAwaitChecksum);
    runtime.advance(1);
    EXPECT_EQ(host.log,
              QStringList{QStringLiteral("No answer from the X10 interface: Turn on Lamp3")});
    EXPECT_EQ(x10.RxState(), X10Protocol::RxIdle);

    // An answer restarts the wait: a slow but living interface is not given up.
    host.log.clear();
    port.written.clear();
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOff, 6, 3);
    // The three gaps add up to almost three waits, yet each stays 1 ms below the limit because
    // every answer starts the wait anew.
    runtime.advance(X10Protocol::AnswerWaitMs - 1);
    feed("e6");
    runtime.advance(X10Protocol::AnswerWaitMs - 1);
    feed("55");
    runtime.advance(X10Protocol::AnswerWaitMs - 1);
    feed("e9");
    feed("55");
    EXPECT_EQ(host.log, QStringList{QStringLiteral("Turn off Lamp3")});
    // The wait has to end with the send; if it were still running, a "No answer" line would now
    // follow the success.
    runtime.advance(X10Protocol::AnswerWaitMs);
    EXPECT_EQ(host.log.size(), 1);
}

TEST_F(SendCommands, NothingWithThePortClosedOrWithoutEntries) {
    port.close();
    x10.SendX10Command(QStringLiteral("B"), x10.AppHouseCode, FunctionOn, 6, 3);
    EXPECT_TRUE(host.log.isEmpty());
    X10Rig empty;
    empty.open();
    // Without any entry there is no address to send, so even a command for all units writes
    // nothing and the machine stays idle.
    empty.x10.SendX10Command(QStringLiteral("B"), empty.x10.AppHouseCode, AllUnitsOff, 6, 1);
    EXPECT_TRUE(empty.port.written.isEmpty());
    EXPECT_EQ(empty.x10.RxState(), X10Protocol::RxIdle);
}

TEST_F(SendCommands, RemoteCommandsForTheApplianceHouseOnly) {
    // The appliance house is B, so a command for C must not reach the port.
    x10.RemoteX10command(QStringLiteral("C"), 3, FunctionOn);
    EXPECT_TRUE(port.written.isEmpty());
    x10.AllOnIndex = 2;
    x10.RemoteX10command(QStringLiteral("B"), 3, FunctionOn);
    EXPECT_EQ(hex(port.written), QStringLiteral("04 E2"));
    // A remote command that is carried out also ends a running turn-all-on sequence.
    EXPECT_EQ(x10.AllOnIndex, -1);
}

TEST_F(SendCommands, ARemoteLetterOutsideAToPCountsAsHouseA) {
    // Remote commands work only for the appliance house, so it has to be A for the fallback to
    // show. A3 is 62 on the line where B3 is E2.
    x10.setAppHouse(0);
    x10.RemoteX10command(QStringLiteral("Z"), 3, FunctionOn);
    EXPECT_EQ(hex(port.written), QStringLiteral("04 62"));
}
