#include "ViewerClient.h"
#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/ClsTAPI.h"
#include "callsviewing/LineWaveOut.h"
#include "callsviewing/frmVoiceModem.h"
#include "common/RuntimeError.h"
#include "engine/cCheck.h"
#include "mainwindow/IndicatorLamp.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/PxRSA_Encode.h"
#include "mainwindow/WebServiceAlert.h"
#include "mainwindow/frmArea.h"
#include "mainwindow/frmDisplay.h"
#include "mainwindow/frmIO.h"
#include "mainwindow/frmLogin.h"
#include "mainwindow/frmSet.h"
#include "platform/audio/SoundInput.h"
#include "platform/audio/Speech.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/net/HttpGet.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/serial/QtSerialPort.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/telephony/SimProvider.h"
#include "platform/ui/Shell.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/e2e/MainWindowFixture.h"
#include "tests/support/Cm11aSimulator.h"
#include "tests/support/PortPair.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TelvaroRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using namespace e2e;
using namespace mainwindow;

TEST_F(MainWindowEndToEnd, TestPatternCameraRaisesAnAlarmAndTheCloseSavesEverything) {
    saveTestPatternCamera();
    save(QStringLiteral("check10"), QStringLiteral("1"));  // alarm sound
    save(QStringLiteral("check160"), QStringLiteral("1")); // X10 appliances on
    save(QStringLiteral("check60"), QStringLiteral("1"));  // web-service alert
    save(QStringLiteral("check20"), QStringLiteral("1"));  // phone call
    save(QStringLiteral("voicemodem"), QStringLiteral("0"));
    save(QStringLiteral("voicephone1"), QStringLiteral("5551234"));

    journal.clear();
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(journal, (QStringList{"frmIO load", "ObjVoice PhoneNum", "CamCombo Camera 1",
                                    "FillModemList"}));
    // The run's key is compared without being shown.
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    EXPECT_TRUE(eightDigits.match(window.RemoteKey()).hasMatch());
    engine::cCheck* worker = showWithCamera(window);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->surface().dib_width(), 320);
    EXPECT_EQ(worker->Camname(), QStringLiteral("Camera 1"));

    window.Start_Button->click();
    ASSERT_EQ(window.Startnow(), RunCountDown);
    QStringList countDown;
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i) {
        tick();
        countDown << window.Label5->text();
    }
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_TRUE(countDown.contains(QStringLiteral("0/2 Seconds")));
    EXPECT_TRUE(countDown.contains(QStringLiteral("1/2 Seconds")));
    EXPECT_EQ(worker->detection().SliderValue, 4);
    EXPECT_EQ(worker->detection().MaxColorDiff, 52);
    EXPECT_FALSE(window.frmSets(0)->SetFrame[0]->isEnabled()); // settings locked
    EXPECT_TRUE(x10.calls.contains(QStringLiteral("StartSensor")));

    for (int i = 0; i < 60 && sound.played.isEmpty(); ++i)
        tick();
    ASSERT_FALSE(sound.played.isEmpty()) << "the moving ball raised no alarm";
    EXPECT_EQ(sound.played.first(), dir.filePath(QStringLiteral("alarm.wav")));
    EXPECT_EQ(x10.turnAllOn, 1);
    EXPECT_EQ(webAlert.alerts, 1);
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("Make_callnow 1")));
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("PhoneNum 5551234")));

    // Close while detecting: the main loop stops detection, then the window unloads.
    window.frmSets(0)->Text14->setText(QStringLiteral("Intruder in the hall"));
    window.close();
    EXPECT_TRUE(window.isVisible());
    for (int i = 0; i < 20 && window.isVisible(); ++i)
        tick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(x10.calls.contains(QStringLiteral("EnableSensor")));
    EXPECT_EQ(x10.calls.last(), QStringLiteral("unload"));
    EXPECT_TRUE(voice.calls.contains(QStringLiteral("UnloadAllObject")));

    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Intruder in the hall"));
    EXPECT_EQ(stored(QStringLiteral("RemotePort0")), QStringLiteral("6000"));
    EXPECT_EQ(stored(QStringLiteral("CompressCodec")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("cap_driver_index0")), QStringLiteral("Test Pattern"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mask0"))));
}

// The alarm's web alert goes out over the network to the installation's service address.
TEST_F(MainWindowEndToEnd, AlarmWithTheWebBoxReachesTheWebServiceWithTheRunKey) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            peer->setParent(&server);
            QObject::connect(peer, &QTcpSocket::readyRead,
                             [&, peer] { received += peer->readAll(); });
        }
    });
    InstallationSettings installation;
    installation.WebServiceBase =
        PxRSA_Encode::EncodeText(
            QStringLiteral("http://127.0.0.1:%1/alert/").arg(server.serverPort()), 1, 1000)
            .replace('-', '+');
    installation.DecodeExponent = 1;
    installation.DecodeModulus = 1000;
    installation.EncodeExponent = 7;
    installation.EncodeModulus = 43621;
    platform::net::QtHttpGet http;
    WebServiceAlert alert(http);

    saveTestPatternCamera();
    save(QStringLiteral("check60"), QStringLiteral("1")); // web-service alert only
    frmDisplay window(servicesWith(alert, installation));
    ASSERT_TRUE(window.Form_Load());
    window.ControlTab().login_name->setText(QStringLiteral("ann lee"));
    window.show();
    awaitCamera(window);
    window.Start_Button->click();
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    for (int i = 0; i < 60 && !received.contains("\r\n\r\n"); ++i)
        tick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.contains("\r\n\r\n"); }))
        << "no alert reached the web service";

    const QByteArray line = received.left(received.indexOf("\r\n"));
    ASSERT_TRUE(line.startsWith("GET /alert/PxLogin.php?")) << line.toStdString();
    const QUrlQuery query(QString::fromLatin1(line.mid(line.indexOf('?') + 1).split(' ').first()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("function")), QStringLiteral("13"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded),
              QStringLiteral("ann lee"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")),
              PxRSA_Encode::EncodeText(window.RemoteKey(), 7, 43621));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")).count('-'), 7);
    window.close();
    for (int i = 0; i < 20 && window.isVisible(); ++i)
        tick();
}

// The masked-area editor as the user reaches it: "Select Mask Area" on the camera's form, then a
// drag over the whole snapshot; a masked picture raises no alarm, a cleared one does.
TEST_F(MainWindowEndToEnd, MaskedAreaKeepsTheBallFromRaisingAnAlarmUntilCleared) {
    saveTestPatternCamera();
    save(QStringLiteral("check10"), QStringLiteral("1")); // alarm sound
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    awaitCamera(window);
    engine::cCheck* worker = window.CameraWorker(0);
    ASSERT_NE(worker, nullptr);
    frmSet* form = window.frmSets(0);
    const QString snapshot = dir.filePath(QStringLiteral("s.bmp"));

    // Runs the editor that the button opens modally, letting `edit` work on it.
    auto editMask = [&](const std::function<void(frmArea&)>& edit) {
        bool edited = false;
        QTimer::singleShot(0, [&] {
            auto* area = qobject_cast<frmArea*>(QApplication::activeModalWidget());
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(QFile::exists(snapshot));
            edit(*area);
            edited = true;
            area->Command2->click();
        });
        ASSERT_TRUE(form->Exclude_Button->isEnabled());
        form->Exclude_Button->click();
        EXPECT_TRUE(edited);
        EXPECT_FALSE(QFile::exists(snapshot));
    };
    auto detectFor = [&](int ticks) {
        window.Start_Button->click();
        for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i)
            tick();
        EXPECT_EQ(window.Startnow(), RunDetecting);
        for (int i = 0; i < ticks && sound.played.isEmpty(); ++i)
            tick();
        window.Start_Button->click();
        // The main loop's next tick ends detection and unlocks the settings.
        for (int i = 0; i < 5 && !form->SetFrame[1]->isEnabled(); ++i)
            tick();
        ASSERT_EQ(window.Startnow(), RunStopped);
        ASSERT_TRUE(form->SetFrame[1]->isEnabled());
    };

    editMask([](frmArea& area) {
        QWidget* picture = area.Picture1;
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, QPointF(-5, -5)},
                                std::pair{QEvent::MouseMove, QPointF(160, 120)},
                                std::pair{QEvent::MouseMove, QPointF(400, 300)},
                                std::pair{QEvent::MouseButtonRelease, QPointF(400, 300)}}) {
            QMouseEvent event(type, at, picture->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &event);
        }
    });
    EXPECT_EQ(worker->mask().bytes(), QByteArray(320 * 240, char(1)));
    detectFor(40);
    EXPECT_TRUE(sound.played.isEmpty()) << "a wholly masked picture raised an alarm";

    editMask([](frmArea& area) { area.Command1->click(); });
    detectFor(60);
    EXPECT_FALSE(sound.played.isEmpty()) << "the cleared mask let no alarm come";
}

// "Select Mask Area" while the picture is live but the program folder takes no file: the
// editor says that the folder cannot be written, not that the camera gave no picture.
TEST_F(MainWindowEndToEnd, MaskEditorSaysWhenTheProgramFolderCannotBeWritten) {
    saveTestPatternCamera();
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    ASSERT_NE(showWithCamera(window), nullptr);
    // Where the snapshot would go stands something that takes no file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("s.bmp")));
    const auto before = dialogs.messageBoxes().size();
    window.frmSets(0)->Exclude_Button->click();
    ASSERT_EQ(dialogs.messageBoxes().size(), before + 1);
    const QString said = dialogs.messageBoxes().last().prompt;
    EXPECT_TRUE(said.contains(QStringLiteral("cannot be written"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(dir.path()))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Connect the camera"))) << said.toStdString();
    EXPECT_EQ(dialogs.messageBoxes().last().title, QStringLiteral("Masked Area"));
}

// The voice modems of the sim telephony service.
struct SimModems : ModemList {
    explicit SimModems(platform::runtime::Runtime& runtime) : runtime(runtime) {}
    // Asks the runtime anew on each call and keeps no copy, so lines added to the simulator before
    // the window loads are found. The runtime is held by reference and has to outlive this object.
    QList<Modem> modems() override { return callsviewing::listModems(runtime, "Tavix"); }
    platform::runtime::Runtime& runtime;
};

TEST_F(MainWindowEndToEnd, AlarmCallSpeaksTheMessageAndTheCallersMenuSwitchesTheAlarmSound) {
    namespace tel = platform::telephony;
    const QString registry = dir.filePath(QStringLiteral("components.ini"));
    testsupport::registerTelvaro(registry);
    if (HasFatalFailure())
        return;

    tel::SimProvider& sim = tel::simProvider();
    sim.reset();
    sim.recordRequests();
    sim.recordPlayed();
    tel::SimLineConfig modem;
    modem.name = "Sim voice modem";
    modem.waveOutID = 100;
    modem.waveInID = 200;
    const std::uint32_t line = sim.addLine(modem);

    callsviewing::ClsPhoneControl phone(callsviewing::PhoneControlServices{
        rt,
        [&] { return std::make_unique<callsviewing::frmVoiceModem>(rt, registry); },
        [&] {
            return std::make_unique<platform::audio::PacedSpeech>(
                rt, std::make_unique<platform::audio::EspeakSynthesizer>());
        },
        [&](std::int32_t waveOutID) { return callsviewing::openCallWaveOut(rt, waveOutID); },
    });
    SimModems simModems(rt);

    saveTestPatternCamera();
    save(QStringLiteral("check10"), QStringLiteral("1")); // alarm sound
    save(QStringLiteral("check20"), QStringLiteral("1")); // phone call
    save(QStringLiteral("voicefile0"), QStringLiteral("Intruder in the hall"));
    save(QStringLiteral("voicemodem"), QStringLiteral("0"));
    save(QStringLiteral("voicephone1"), QStringLiteral("5551234"));
    save(QStringLiteral("repeatvoice"), QStringLiteral("1"));
    save(QStringLiteral("check1"), QStringLiteral("1")); // receive incoming calls

    SystemServices s = services();
    frmDisplay window(SystemServices{s.runtime, s.store, s.dialogs, s.sound, s.soundInput,
                                     s.capture, s.newSocket, s.x10, phone, simModems, s.webAlert,
                                     s.installation, s.appFolder, false, s.captureUsable});
    ASSERT_TRUE(window.Form_Load());
    QLabel* bar = window.ControlTab().findChild<QLabel*>(QStringLiteral("Bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Voice Modem"));
    window.show();
    awaitCamera(window);

    window.Start_Button->click();
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    const auto dials = [&] { return sim.requestsOf(tel::SimFunction::lineMakeCall); };
    for (int i = 0; i < 80 && dials().empty(); ++i)
        tick();
    ASSERT_EQ(dials().size(), 1u) << "the alarm placed no call";
    EXPECT_EQ(dials()[0].text, QStringLiteral("5551234"));
    window.Start_Button->click(); // stop detecting: no second alarm call
    ASSERT_NE(window.Startnow(), RunDetecting);

    ASSERT_TRUE(sim.connect(line));
    for (int i = 0; i < 100 && phone.Callstatus() != callsviewing::ClsPhoneControl::CallIdle; ++i)
        rt.advance(300);
    ASSERT_EQ(phone.Callstatus(), callsviewing::ClsPhoneControl::CallIdle);
    const QByteArray message = sim.played(100);
    EXPECT_GT(message.size(), 8000); // more than half a second of 8 kHz 16-bit sound
    EXPECT_TRUE(std::any_of(message.begin(), message.end(), [](char b) { return b != 0; }));

    // The owner calls in, gives the access code and switches the alarm sound off.
    ASSERT_TRUE(window.frmSets(0)->Check1->isChecked());
    ASSERT_TRUE(sim.offerCall(line, QStringLiteral("5550199"), QStringLiteral("Owner")));
    // Answered at the third ring.
    for (std::uint32_t ring = 1;
         ring <= 6 && phone.Callstatus() != callsviewing::ClsPhoneControl::CallPassword; ++ring) {
        ASSERT_TRUE(sim.ring(line, ring));
        rt.advance(200);
    }
    ASSERT_EQ(phone.Callstatus(), callsviewing::ClsPhoneControl::CallPassword);
    rt.advance(3000); // the prompt plays
    for (char digit : std::string("6091#")) {
        ASSERT_TRUE(sim.sendDigit(line, digit));
        rt.advance(200);
    }
    for (int i = 0; i < 20 && phone.Callstatus() != callsviewing::ClsPhoneControl::CallAccepted;
         ++i)
        rt.advance(100);
    ASSERT_EQ(phone.Callstatus(), callsviewing::ClsPhoneControl::CallAccepted);
    rt.advance(3000); // "Accept password" plays
    ASSERT_TRUE(sim.sendDigit(line, '1'));
    rt.advance(200);
    EXPECT_FALSE(window.frmSets(0)->Check1->isChecked());
    EXPECT_EQ(window.Label5->text(), QStringLiteral("Digit Received : 1"));
}

// The capture size is chosen once: it stops the loop and asks for a restart; the next start
// sizes the live picture and the grid step by it, while the camera keeps its own frame size,
// so the mask drawn before is neither lost nor shifted.
TEST_F(MainWindowEndToEnd, CaptureSizeChoiceSizesThePictureAndKeepsTheMaskOverARestart) {
    saveTestPatternCamera();
    QString maskPath;
    {
        frmDisplay window(services());
        ASSERT_TRUE(window.Form_Load());
        QComboBox* sizes = window.ControlTab().Combo3;
        EXPECT_EQ(sizes->currentText(), QStringLiteral("----"));
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered << sizes->itemText(i);
        EXPECT_EQ(offered, QStringList({"80X60", "88X72", "160X120", "176X144", "320X240"}));
        engine::cCheck* worker = showWithCamera(window);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->surface().dib_width(), 320);
        tick();
        EXPECT_EQ(worker->DetectStep(), 4);
        worker->putpstart(10, 20);
        worker->putpend(59, 69);
        maskPath = worker->maskPath();

        const int index = sizes->findText(QStringLiteral("176X144"));
        sizes->setCurrentIndex(index);
        emit sizes->activated(index);
        EXPECT_EQ(window.Label5->text(), QStringLiteral("Please Restart !!"));
        EXPECT_FALSE(window.runControl().VideoTimer().isEnabled());
        EXPECT_EQ(stored(QStringLiteral("VideoSize")), QString::number(index));
    }
    QFile written(maskPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray maskBytes = written.readAll();
    written.close();
    ASSERT_EQ(maskBytes.size(), 320 * 240);

    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    EXPECT_EQ(window.ControlTab().Combo3->currentText(), QStringLiteral("176X144"));
    engine::cCheck* worker = showWithCamera(window);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->surface().dib_width(), 320);
    EXPECT_EQ(worker->surface().dib_height(), 240);
    EXPECT_EQ(window.videoWindow()->size(), QSize(176, 144));
    tick();
    EXPECT_EQ(worker->DetectStep(), 8);

    QFile reread(maskPath);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), maskBytes) << "the mask file changed";
    EXPECT_EQ(worker->mask().bytes(), maskBytes);
    // Rows are bottom-up: the editor's row 20 is bitmap row 219.
    EXPECT_EQ(worker->getpicmask(10, 219), engine::DetectionMask::Excluded);
    EXPECT_EQ(worker->getpicmask(59, 170), engine::DetectionMask::Excluded);
    EXPECT_NE(worker->getpicmask(60, 170), engine::DetectionMask::Excluded);
}

// The camera form's device box as the user works it: a name typed and Enter that is no device
// and "---DisConnect---" each leave camera 0 without a picture, say so in the status line, and
// add nothing to the list; Start then counts down and waits for a camera.
TEST_F(MainWindowEndToEnd, DeviceBoxWithoutACameraSaysSoAndStartWaitsForOne) {
    saveTestPatternCamera();
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    engine::cCheck* worker = showWithCamera(window);
    ASSERT_NE(worker, nullptr);
    frmSet* form = window.frmSets(0);
    form->show();
    QComboBox* devices = form->Combo3;
    const int listed = devices->count();
    ASSERT_EQ(devices->itemText(listed - 1), QStringLiteral("---DisConnect---"));
    QLineEdit* box = devices->lineEdit();
    auto typeAndEnter = [&](const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
    };

    typeAndEnter(QStringLiteral("Nowhere Camera"));
    EXPECT_EQ(devices->count(), listed);
    EXPECT_FALSE(worker->isEnable());
    EXPECT_EQ(window.Label5->text(), QStringLiteral("Video Capture device is not available"));

    typeAndEnter(QStringLiteral("Test Pattern"));
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        QCoreApplication::processEvents();
        rt.advance(20);
        return worker->isEnable();
    }));
    EXPECT_EQ(stored(QStringLiteral("cap_driver_index0")), QStringLiteral("Test Pattern"));

    devices->setCurrentIndex(listed - 1);
    emit devices->activated(listed - 1);
    EXPECT_FALSE(worker->isEnable());
    EXPECT_EQ(stored(QStringLiteral("cap_driver_index0")), QStringLiteral("Not Available"));
    EXPECT_EQ(window.Label5->text(), QStringLiteral("No camera is connected"));
    EXPECT_EQ(devices->count(), listed);

    window.Start_Button->click();
    EXPECT_EQ(window.Label5->text(), QStringLiteral("No camera is connected"));
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_EQ(window.Startnow(), RunCountDown) << "the count-down waits for a camera";
    EXPECT_EQ(window.Label5->text(), QStringLiteral("No camera is connected"));
}

// What an alarm of the moving ball shows: the camera's "Alert" lamp lights red on the settings
// panel's indicator page, readable although the panel is locked while detecting, and goes out
// when detection stops. "Record Video" seconds make no clip and the actions end at once.
TEST_F(MainWindowEndToEnd, AlarmLightsTheAlertLampAndWritesNoClip) {
    saveTestPatternCamera();
    save(QStringLiteral("check5"), QStringLiteral("1")); // "Record Activities"
    save(QStringLiteral("videosec0"), QStringLiteral("2"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    awaitCamera(window);
    engine::cCheck* worker = window.CameraWorker(0);
    ASSERT_NE(worker, nullptr);
    IndicatorLamp* lamp = window.ControlTab().indicators[0].ImgAlert;
    ASSERT_NE(lamp, nullptr);
    // The lamp's colour at its centre, as it is drawn now.
    auto shownHsv = [&] {
        const QImage shown = lamp->picture()->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2).toHsv();
    };
    EXPECT_EQ(lamp->lamp(), QStringLiteral("WOFF"));

    window.Start_Button->click();
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_TRUE(worker->detection().writelog);
    EXPECT_EQ(worker->detection().RecordLen, 2);
    for (int i = 0; i < 60 && lamp->lamp() != QStringLiteral("WREC"); ++i)
        tick();
    ASSERT_EQ(lamp->lamp(), QStringLiteral("WREC")) << "the moving ball raised no alarm";
    EXPECT_NE(worker->getStatus(), engine::cCheck::ActionsRunning);
    EXPECT_FALSE(worker->isRecordVideo());
    EXPECT_FALSE(window.ControlTab().isEnabled());
    const QColor lit = shownHsv();
    EXPECT_LT(std::min(lit.hue(), 360 - lit.hue()), 30) << lit.hue();
    EXPECT_GT(lit.saturation(), 100) << "a locked panel greys the lamp out";
    EXPECT_GT(lit.value(), 150);
    EXPECT_TRUE(window.frmSets(0)->barLabel->text().isEmpty());

    window.Start_Button->click();
    for (int i = 0; i < 5 && !window.ControlTab().isEnabled(); ++i)
        tick();
    EXPECT_EQ(lamp->lamp(), QStringLiteral("WOFF"));
    const QColor out = shownHsv();
    EXPECT_LT(out.value(), 110);
    EXPECT_LT(out.saturation(), 100);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.avi")}, QDir::Files).isEmpty());
}

// Boxes cleared and never left hold no number when detection starts: each gives the worker
// the value it would fall back to on losing the focus.
TEST_F(MainWindowEndToEnd, StartDetectFallsBackOnEmptyCameraBoxes) {
    saveTestPatternCamera();
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    engine::cCheck* worker = showWithCamera(window);
    ASSERT_NE(worker, nullptr);

    frmSet* form = window.frmSets(0);
    for (QLineEdit* box : {form->Text8, form->Text3, form->Text1})
        box->clear();
    window.ControlTab().Text3->setText(QStringLiteral("0"));
    window.Start_Button->click();
    for (int i = 0; i < 4 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_EQ(worker->detection().iDuration, 100);
    EXPECT_EQ(worker->detection().iPicQuality, 80);
}

// Each row gives the stored index, what the list shows after loading, and what is stored
// afterwards. An absent value and -1 both leave the list without a choice and end as -1; 5 names
// no entry, so the first one is taken and 0 is stored in its place. The wizard's own list stays
// without a choice in every case.
TEST_F(MainWindowEndToEnd, ModemListsChooseOnlyTheSavedModem) {
    const struct {
        const char* stored; // nullptr: absent
        int index;
        const char* text;
        const char* savedAtExit;
    } cases[] = {{nullptr, -1, "Select Modem", "-1"},
                 {"-1", -1, "Select Modem", "-1"},
                 {"0", 0, "Sim voice modem", "0"},
                 {"5", 0, "Sim voice modem", "0"}};
    for (const auto& c : cases) {
        // Removes what the previous case's window wrote, so that a saved modem does not carry over
        // into the next row.
        QFile::remove(storePath);
        save(QStringLiteral("start_detect"), QStringLiteral("2"));
        if (c.stored)
            save(QStringLiteral("voicemodem"), QString::fromLatin1(c.stored));
        {
            frmDisplay window(services());
            ASSERT_TRUE(window.Form_Load());
            const std::string name = c.stored ? c.stored : "absent";
            EXPECT_EQ(window.ControlTab().Combo2->currentIndex(), c.index) << name;
            EXPECT_EQ(window.ControlTab().Combo2->currentText(), QString::fromLatin1(c.text))
                << name;
            EXPECT_EQ(window.wizard()->Combo2->currentIndex(), -1) << name;
        }
        // Read once the window is gone. The block calls no close(), so leaving the scope has to be
        // enough for the choice to be in the store.
        EXPECT_EQ(stored(QStringLiteral("voicemodem")), QString::fromLatin1(c.savedAtExit));
    }
}

// Two unload steps throw here, one in the phone controller and one in the X10 window. The saves
// must still happen, so an error in one step may not end the unload as a whole.
TEST_F(MainWindowEndToEnd, FailingUnloadStepsSkipNoSave) {
    struct FailingCall : RecordingCall {
        void UnloadAllObject() override {
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("gone"));
        }
    } failingVoice;
    struct FailingX10 : RecordingX10 {
        void Form_Unload() override {
            throw common::RuntimeError(common::ErrDeviceIo, QStringLiteral("port"));
        }
    } failingX10;
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    SystemServices s = services();
    {
        frmDisplay window(SystemServices{s.runtime, s.store, s.dialogs, s.sound, s.soundInput,
                                         s.capture, s.newSocket, failingX10, failingVoice, s.modems,
                                         s.webAlert, s.installation, s.appFolder, false,
                                         s.captureUsable});
        ASSERT_TRUE(window.Form_Load());
        window.frmSets(0)->Text14->setText(QStringLiteral("Someone at the door"));
        // Text13 is stored as voicephone1 and Text14 as voicefile0; both are changed so that old
        // or default values could not pass the checks.
        window.ControlTab().Text13->setText(QStringLiteral("5550100"));
        window.close(); // stopped: marks closing
        window.close(); // no camera runs the main loop: the second request unloads
        // The camera's record is saved after the call controller and the X10 window failed.
        EXPECT_EQ(stored(QStringLiteral("voicephone1")), QStringLiteral("5550100"));
        EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Someone at the door"));
    }
}

// The end of the session (a termination signal, the desktop's logout) asks nothing and saves
// what a close saves.
TEST_F(MainWindowEndToEnd, EndOfSessionSavesWhatACloseSaves) {
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    window.frmSets(0)->Text14->setText(QStringLiteral("Someone at the door"));
    window.ControlTab().Text13->setText(QStringLiteral("5550100"));
    window.endSession();
    // Hidden as soon as endSession() returns, with no tick in between: unlike a close during
    // detection, the end of a session cannot wait for the main loop.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(stored(QStringLiteral("voicephone1")), QStringLiteral("5550100"));
    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Someone at the door"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mask0"))));
    EXPECT_EQ(x10.calls.last(), QStringLiteral("unload"));
    window.endSession(); // a second signal while ending does nothing more
    EXPECT_EQ(x10.calls.count(QStringLiteral("unload")), 1);
}

// Every save of the unload goes into one batch, so that the file is written once at exit.
TEST_F(MainWindowEndToEnd, UnloadWritesTheSettingsFileOnce) {
    // Passes every call on to the real store and only counts. `depth` is the number of open
    // batches, so a save at depth 0 is one made outside a batch; `ended` counts each closed batch,
    // nested ones included.
    struct CountingStore : platform::settings::IniSettingsStore {
        using IniSettingsStore::IniSettingsStore;
        void SaveSetting(const QString& app, const QString& section, const QString& key,
                         const QString& value) override {
            unbatched += depth == 0;
            IniSettingsStore::SaveSetting(app, section, key, value);
        }
        void beginBatch() override {
            ++depth;
            IniSettingsStore::beginBatch();
        }
        void endBatch() override {
            --depth;
            ++ended;
            IniSettingsStore::endBatch();
        }
        int depth = 0;
        int unbatched = 0;
        int ended = 0;
    } counting{storePath};
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    SystemServices s = services();
    frmDisplay window(SystemServices{s.runtime, counting, s.dialogs, s.sound, s.soundInput,
                                     s.capture, s.newSocket, s.x10, s.voice, s.modems, s.webAlert,
                                     s.installation, s.appFolder, false, s.captureUsable});
    ASSERT_TRUE(window.Form_Load());
    // Saves made while loading are not the subject, so the count starts again just before the
    // unload.
    counting.unbatched = 0;
    window.close();
    window.close();
    EXPECT_EQ(counting.unbatched, 0);
    // Exactly one means a single batch without nested ones. The two stored values below show that
    // its content did reach the file.
    EXPECT_EQ(counting.ended, 1);
    EXPECT_EQ(stored(QStringLiteral("voicefile0")), QStringLiteral("Motion Detect from camera"));
    EXPECT_EQ(stored(QStringLiteral("CompressCodec")), QStringLiteral("0"));
}

// A second instance has to give way to the first: Form_Load() refuses, and neither a camera worker
// nor any X10 call comes about.
TEST_F(MainWindowEndToEnd, SecondInstanceCreatesReadsAndSavesNothing) {
    {
        frmDisplay window(services(/*previousInstance=*/true));
        EXPECT_FALSE(window.Form_Load());
        EXPECT_EQ(window.CameraWorker(0), nullptr);
        EXPECT_TRUE(x10.calls.isEmpty());
    }
    // Checked after the window is destroyed, so this also covers its destructor, which must not
    // save settings that were never loaded.
    EXPECT_FALSE(QFile::exists(storePath));
    EXPECT_TRUE(voice.calls.isEmpty());
}

// What counts is whether start_detect exists, not what it holds: an empty text or "abc" is no
// first run either.
TEST_F(MainWindowEndToEnd, FirstRunOnlyWhenStartDetectIsAbsent) {
    const struct {
        const char* stored; // nullptr: absent
        bool firstRun;
    } cases[] = {{nullptr, true}, {"2", false}, {"", false}, {"abc", false}};
    for (const auto& c : cases) {
        QFile::remove(storePath);
        // Each case opens a store of its own after the file is removed, so nothing kept in memory
        // by an earlier case can stand in for a missing key.
        platform::settings::IniSettingsStore fresh(storePath);
        if (c.stored)
            fresh.SaveSetting(SettingsApp, SettingsSection, QStringLiteral("start_detect"),
                              QString::fromLatin1(c.stored));
        // A missing file gives an empty array. On a first run nothing has been saved yet, so
        // `before` is empty, and the later comparison fails if the refusal left any text in the
        // file.
        const QByteArray before = [&] {
            QFile f(storePath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The agreement is the first modal window of a first run: refuse it.
        bool agreementShown = false;
        // Form_Load() blocks while the agreement is open, and the moment it appears is not known.
        // A repeating timer, started beforehand, therefore looks for a modal window and closes it,
        // which counts as refusal.
        QTimer refuse;
        QObject::connect(&refuse, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                agreementShown = true;
                modal->close();
            }
        });
        refuse.start(20);

        SystemServices s = services();
        frmDisplay window(SystemServices{
            s.runtime, fresh, s.dialogs, s.sound, s.soundInput, s.capture, s.newSocket, s.x10,
            s.voice, s.modems, s.webAlert, s.installation, s.appFolder, false, s.captureUsable});
        const bool loaded = window.Form_Load();
        // Stopped right after loading, so that it cannot close any window that opens later.
        refuse.stop();
        EXPECT_EQ(agreementShown, c.firstRun) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(loaded, !c.firstRun);
        if (c.firstRun) {
            // A refused first run ends the X10 window with Release, where a normal close ends it
            // with unload.
            EXPECT_EQ(x10.calls.last(), QStringLiteral("Release"));
            EXPECT_TRUE(voice.calls.contains(QStringLiteral("UnloadAllObject")));
            QFile f(storePath);
            const QByteArray after = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            EXPECT_EQ(after, before); // refusal leaves the store as it was
        }
    }
}

TEST_F(MainWindowEndToEnd, StartButtonIconAndWebHelp) {
    frmDisplay window(services());
    EXPECT_EQ(window.Start_Button->pictureName(), QStringLiteral("Startd"));
    EXPECT_EQ(window.Start_Button->text(), QStringLiteral("Start Detect Now"));

    platform::ui::RecordingShell shell;
    platform::ui::setCurrentShell(&shell);
    window.Butt[2]->click();
    platform::ui::setCurrentShell(nullptr);
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_EQ(shell.opened.first(), QUrl(QStringLiteral("https://tavix.example.net/help/")));
    EXPECT_TRUE(dialogs.messageBoxes().isEmpty());
}

// When nothing on the desktop can show the help, the about page or the log, a message box names
// the page or the file.
TEST_F(MainWindowEndToEnd, HelpAboutAndLogSayWhatCouldNotBeShown) {
    const QString log = dir.filePath(QStringLiteral("Sentiv.log"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    MainSettings& panel = window.ControlTab();
    platform::ui::RecordingShell shell;
    shell.result = false;
    platform::ui::setCurrentShell(&shell);
    window.Butt[2]->click();
    panel.Command3[2]->click();                           // the Voice Phone page's help
    panel.ARButton3->click();                             // "View Log"
    QTest::mouseClick(panel.lblAbout[4], Qt::LeftButton); // the product page
    platform::ui::setCurrentShell(nullptr);
    const QStringList expected = {
        QStringLiteral("https://tavix.example.net/help/"),
        QStringLiteral("https://tavix.example.net/help/#VoicePhoneTab"),
        QDir::toNativeSeparators(log),
        QStringLiteral("https://tavix.example.net/"),
    };
    ASSERT_EQ(dialogs.messageBoxes().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dialogs.messageBoxes()[i].prompt,
                  QStringLiteral("No program was found to show ") + expected[i]);
}

// Every title and text the user reads names the product Tavix; the wizard names the button
// that starts detection.
TEST_F(MainWindowEndToEnd, EveryTextTheUserReadsSaysTavix) {
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    frmLogin agreement;
    emit window.ControlTab().Check5->pressed(); // the mouse goes down on "Record Activities"
    EXPECT_EQ(window.Label5->text(), QStringLiteral("Record Tavix activities to file Sentiv.log"));

    QStringList texts;
    for (QWidget* form :
         std::initializer_list<QWidget*>{&window, window.wizard(), window.frmSets(0), &agreement}) {
        texts << form->windowTitle();
        for (QWidget* control : form->findChildren<QWidget*>()) {
            texts << control->toolTip() << control->accessibleName();
            if (auto* label = qobject_cast<QLabel*>(control))
                texts << label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                texts << button->text();
            else if (auto* group = qobject_cast<QGroupBox*>(control))
                texts << group->title();
            else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
                texts << edit->toPlainText();
        }
    }
    static const QRegularExpression otherNames(QStringLiteral("Sentivo|Norvik|Pendrix"));
    for (const QString& text : texts)
        EXPECT_FALSE(otherNames.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(agreement.windowTitle(), QStringLiteral("Tavix"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Welcome to Tavix")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Press \"Next\" to leave the wizard, then press "
                                              "\"Start Detect Now\" to start detection.")));
    EXPECT_TRUE(texts.filter(QStringLiteral("camera button")).isEmpty());
}

// A stored picture folder is kept, but the program's files still go to the program folder.
TEST_F(MainWindowEndToEnd, StoredPictureFolderLeavesEveryFileInTheProgramFolder) {
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    saveTestPatternCamera();
    save(QStringLiteral("DBpath"), pictures.path());
    save(QStringLiteral("check5"), QStringLiteral("1")); // "Record Activities"
    {
        frmDisplay window(services());
        ASSERT_TRUE(window.Form_Load());
        window.show();
        awaitCamera(window);
        window.close();
        for (int i = 0; i < 10 && window.isVisible(); ++i)
            tick();
        ASSERT_FALSE(window.isVisible());
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mask0"))));
    EXPECT_EQ(stored(QStringLiteral("DBpath")), pictures.path());
    EXPECT_TRUE(QDir(pictures.path()).isEmpty());
}

TEST_F(MainWindowEndToEnd, RemoteViewerLogsInWithTheRunKeyAndReceivesTheLivePicture) {
    const quint16 port = testsupport::freePortPair();
    ASSERT_NE(port, 0);
    saveTestPatternCamera();
    save(QStringLiteral("RemotePort0"), QString::number(port));

    frmDisplay window(services());
    ASSERT_TRUE(window.Form_Load());
    ASSERT_NE(showWithCamera(window), nullptr);
    tick();                       // a first frame on the surface
    window.Start_Button->click(); // the first press opens the viewer port

    ViewerClient viewer{[this] {
        QCoreApplication::processEvents();
        rt.pumpEvents();
    }};
    ASSERT_TRUE(viewer.connectVideo(port));
    const auto reply = viewer.connectRequest();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QStringLiteral("140---")); // connected, 320 x 240, no audio, no appliances
    EXPECT_EQ(window.NumOfRemoteConnect(), 1);

    const auto last = viewer.logIn(window.RemoteKey(), 60, 4096);
    ASSERT_TRUE(last.has_value());
    const auto frame = viewer.fetchFrame(*last, 4096);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(QImage::fromData(*frame, "JPG").size(), QSize(320, 240));
}

namespace {

// The real X10 window on the CM11A simulator: sensor Sensor1 (A1, camera 1), appliances
// Module2 (B2) and Module3 (B3).
struct X10EndToEnd : MainWindowEndToEnd {
    // The declaration order is needed: `io` is built from `port`, so it comes after it and is
    // destroyed before it.
    Cm11aSimulator device;
    platform::serial::QtSerialPort port{store};
    frmIO io{rt,      port,       store,
             dialogs, dir.path(), QStringLiteral("https://tavix.example.net/help/#SensorTab")};

    // `io` is already constructed when this body runs, so these settings can take effect only when
    // it is loaded with the window. The house codes are stored as positions from zero: 0 gives A
    // for the sensors, 1 gives B for the appliances.
    X10EndToEnd() {
        save(QStringLiteral("X10PortDevice1"), device.devicePath());
        save(QStringLiteral("ComPort"), QStringLiteral("0"));
        save(QStringLiteral("HouseCode"), QStringLiteral("0"));
        save(QStringLiteral("AppCode"), QStringLiteral("1"));
    }
    SystemServices x10Services() {
        SystemServices s = services();
        return SystemServices{s.runtime,  s.store,        s.dialogs,   s.sound, s.soundInput,
                              s.capture,  s.newSocket,    io,          s.voice, s.modems,
                              s.webAlert, s.installation, s.appFolder, false,   s.captureUsable};
    }
    // ADDSID_Click() adds to the tab that is current, so changeTab() decides whether a sensor or
    // an appliance results. The tests rely on the order: the appliance added first is B2, the
    // second B3.
    void addDevices() {
        homeautomation::SensorIO& model = io.model();
        model.changeTab(homeautomation::SensorTab);
        model.ADDSID_Click();
        model.changeTab(homeautomation::ApplianceTab);
        model.ADDSID_Click();
        model.ADDSID_Click();
    }
};

} // namespace

TEST_F(X10EndToEnd, TheCameraChooserFollowsACameraRenameAtOnce) {
    saveTestPatternCamera();
    frmDisplay window(x10Services());
    ASSERT_TRUE(window.Form_Load());
    auto* chooser = io.findChild<QComboBox*>(QStringLiteral("CamCombo0"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_GE(chooser->count(), 1);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("Camera 1"));
    dialogs.queueInputBox(QStringLiteral("Front door"));
    window.frmSets(0)->ARButton3_Click();
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("Front door"));
    EXPECT_EQ(io.model().cameraChoices().front(), QStringLiteral("Front door"));
}

TEST_F(X10EndToEnd, ASensorAlarmSwitchesTheAppliancesAndAViewerSwitchesOne) {
    const quint16 viewerPort = testsupport::freePortPair();
    ASSERT_NE(viewerPort, 0);
    saveTestPatternCamera();
    save(QStringLiteral("check160"), QStringLiteral("1")); // X10 appliances on
    save(QStringLiteral("RemotePort0"), QString::number(viewerPort));

    frmDisplay window(x10Services());
    ASSERT_TRUE(window.Form_Load());
    ASSERT_TRUE(port.isOpen());
    addDevices();
    EXPECT_EQ(io.model().list(0)[0]->subItem(2), QStringLiteral("1")); // camera 1
    engine::cCheck* worker = showWithCamera(window);
    ASSERT_NE(worker, nullptr);
    window.Start_Button->click();
    for (int i = 0; i < 12 && window.Startnow() != RunDetecting; ++i)
        tick();
    ASSERT_EQ(window.Startnow(), RunDetecting);
    EXPECT_FALSE(io.lvSID(1)->isEnabled());

    device.clearTranscript();
    device.poll(QByteArray::fromHex("03026662")); // A1 On
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        tick();
        return device.transcript().contains(QStringLiteral("> 06 E2")) && !io.model().isBusy() &&
               device.transcript().contains(QStringLiteral("> 04 EE"));
    }));
    const QString switched = device.transcript();
    EXPECT_LT(switched.indexOf(QStringLiteral("> 04 EE")),
              switched.indexOf(QStringLiteral("> 04 E2")));
    EXPECT_EQ(io.model().list(1)[0]->smallIcon(), homeautomation::IconOn);
    EXPECT_EQ(io.model().list(1)[1]->smallIcon(), homeautomation::IconOn);

    ViewerClient viewer{[this] {
        QCoreApplication::processEvents();
        rt.pumpEvents();
    }};
    ASSERT_TRUE(viewer.connectVideo(viewerPort));
    ASSERT_TRUE(viewer.connectRequest().has_value());
    ASSERT_TRUE(viewer.logIn(window.RemoteKey(), 60, 4096).has_value());
    device.clearTranscript();
    viewer.sendText(13, QStringLiteral("B01off")); // the second appliance, B3
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return device.transcript().contains(QStringLiteral("> 06 E3")); }));
    EXPECT_TRUE(device.transcript().startsWith(QStringLiteral("> 04 E2")));
    // A unit the list does not hold sends nothing.
    device.clearTranscript();
    viewer.sendText(13, QStringLiteral("B07on"));
    EXPECT_TRUE(viewer.quietFor(200));
    EXPECT_EQ(device.transcript(), QString());
}

// Exit with the X10 window and the camera's settings form open: the unload closes every window
// of the program and the X10 port, so the program ends.
TEST_F(X10EndToEnd, ExitWithTheX10WindowOpenEndsTheProgram) {
    saveTestPatternCamera();
    frmDisplay window(x10Services());
    ASSERT_TRUE(window.Form_Load());
    window.show();
    awaitCamera(window);
    window.ControlTab().Sb[4]->click(); // "Sensor Setting"
    window.Cam[0]->click();
    ASSERT_TRUE(io.isVisible());
    ASSERT_TRUE(port.isOpen());

    window.Butt[0]->click(); // "Exit"
    for (int i = 0; i < 10 && window.isVisible(); ++i)
        tick();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(io.isVisible());
    EXPECT_FALSE(port.isOpen());
    // No window left open: the application's last window has closed.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->objectName().toStdString();
}
