#include "mainwindow/frmSet.h"
#include "engine/TraceLog.h"
#include "mainwindow/WeekScheduleRow.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/ui/testing/ScriptedDialogs.h"
#include "tests/mainwindow/SettingsFixture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlatformSurfaceEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace mainwindow;
using mainwindow::testing::leave;
using mainwindow::testing::RecordingStore;

namespace {

// The record's keys in the order the form loads and saves them.
const QStringList LoadedBaseNames = {"VideoSource",
                                     "txtFromEmailAddress",
                                     "txtToEmailAddress",
                                     "txtEmailServer",
                                     "txtEmailBodyOfMessage",
                                     "smtp_port",
                                     "shellexec",
                                     "alarm_again",
                                     "alarm_file",
                                     "dur",
                                     "JpgQuality",
                                     "videosec",
                                     "MonLen",
                                     "MonDelete",
                                     "MonUlInterval",
                                     "VoicePager",
                                     "PagerCode",
                                     "PagerPause",
                                     "ftpsite",
                                     "fname",
                                     "fpassword",
                                     "fdir",
                                     "ftp_port",
                                     "PassiveFtp",
                                     "slider",
                                     "check1",
                                     "check2",
                                     "check3",
                                     "check4",
                                     "check5",
                                     "check6",
                                     "check7",
                                     "check8",
                                     "check9",
                                     "check10",
                                     "check11",
                                     "check12",
                                     "check15",
                                     "check16",
                                     "voicefile",
                                     "check13",
                                     "DelayAlarm",
                                     "ScheduleWeekDay",
                                     "ScheduleSaturday",
                                     "ScheduleSunday"};

// Builds a camera's store keys by appending its zero-based index to each base name. The result can
// look like another base name: for camera 0, "check1" becomes "check10" while "check10" becomes
// "check100". A literal such as "check10" in the tests below is therefore the first check box of
// camera 0.
QStringList withSuffix(const QStringList& names, int camera) {
    QStringList keys;
    for (const QString& name : names)
        keys << name + QString::number(camera);
    return keys;
}

// Holds what a form works with, so each test starts from its own store, runtime and run state. The
// forms reach back into these members, so a form must be destroyed before the fixture; the tests
// ensure this by keeping it in a local variable.
class CameraFormTest : public ::testing::Test {
protected:
    // Builds a form and runs its load step, so a value must be seeded before this call to show up
    // in the controls.
    std::unique_ptr<frmSet> loadForm(std::int16_t camera = 0) {
        // The form asks for the run state through this function instead of getting a fixed value,
        // so a test can change runState after the form was built and the form will see it.
        auto form = std::make_unique<frmSet>(store, runtime, camera, [this] { return runState; });
        form->Form_Load();
        return form;
    }

    RecordingStore store;
    platform::runtime::FakeRuntime runtime;
    // With the program not closing, closing a form merely hides it; a test that wants the saving
    // close sets RunClosing first.
    RunState runState = RunStopped;
};

// Nothing is seeded here, so each expected value is the form's own default for a missing key. Two
// of them differ from the fallbacks used for bad input: quality starts at 81 but falls back to 80,
// and duration starts at 300 but falls back to 100.
TEST_F(CameraFormTest, FreshStoreGivesTheRecordsDefaults) {
    auto form = loadForm();
    EXPECT_EQ(form->windowTitle(), "Camera 1");
    const std::vector<std::pair<QLineEdit*, QString>> texts = {
        {form->txtFromEmailAddress, ""},
        {form->txtToEmailAddress, ""},
        {form->txtEmailServer, "smtp."},
        {form->txtEmailBodyOfMessage, "Invader detected on Camera 1"},
        {form->Text16, "25"},
        {form->Text18, ""},
        {form->Text5, "10"},
        {form->Text7, "alarm.wav"},
        {form->Text8, "300"},
        {form->Text3, "81"},
        {form->Text1, "0"},
        {form->Text13, "360"},
        {form->Text15, "7"},
        {form->Text23, "60"},
        {form->Text6, "243881"},
        {form->Text4, "8"},
        {form->Text9, ""},
        {form->Text10, ""},
        {form->Text11, ""},
        {form->Text12, "/image.jpg"},
        {form->Text17, "21"},
        {form->Text14, "Motion Detect from camera"},
        {form->Text2, "0"},
    };
    // The object name in the message tells which box failed, as all of them share this one check.
    for (const auto& [box, expected] : texts)
        EXPECT_EQ(box->text(), expected) << box->objectName().toStdString();

    const std::vector<std::pair<QCheckBox*, bool>> checks = {
        {form->Check1, true},   {form->Check2, false},  {form->Check3, false},
        {form->Check4, true},   {form->Check5, true},   {form->Check6, false},
        {form->Check7, false},  {form->Check8, false},  {form->Check9, false},
        {form->Check10, false}, {form->Check11, false}, {form->Check12, true},
        {form->Check15, false}, {form->Check16, false}, {form->ChkPassive, false}};
    for (const auto& [box, expected] : checks)
        EXPECT_EQ(box->isChecked(), expected) << box->objectName().toStdString();

    EXPECT_EQ(form->Slider1->value(), 4);
    // The caption must agree with the slider even when the slider was left at its default during
    // loading.
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 4");
    EXPECT_TRUE(form->Option1->isChecked());
    EXPECT_FALSE(form->Option2->isChecked());
    // An absent schedule means active all week. The assertion ends the test at the first bad slot
    // instead of reporting each slot of each row.
    for (const WeekScheduleRow* row : form->PictWeek)
        for (int slot = 0; slot < WeekScheduleRow::Slots; ++slot)
            ASSERT_TRUE(row->slotActive(slot)) << slot;
    EXPECT_EQ(form->ActivePage(), 0);
    // isHidden tells whether the page itself was hidden. isVisible would be false for every page
    // as long as the form is not on screen, and so could not tell the pages apart.
    EXPECT_FALSE(form->SetFrame[0]->isHidden());
    for (int page = 1; page < frmSet::PageCount; ++page)
        EXPECT_TRUE(form->SetFrame[page]->isHidden()) << page;
}

TEST_F(CameraFormTest, LoadReadsEveryKeyInOrder) {
    auto form = loadForm();
    EXPECT_EQ(store.reads, withSuffix(LoadedBaseNames, 0));
}

TEST_F(CameraFormTest, SaveWritesEveryKeyWithTheCameraSuffix) {
    for (std::int16_t camera : {0, 1}) {
        RecordingStore fresh;
        frmSet form(fresh, runtime, camera, [] { return RunClosing; });
        form.Form_Load();
        form.save_setting();
        EXPECT_EQ(fresh.saves, withSuffix(LoadedBaseNames, camera));
        const QString number = QString::number(camera + 1);
        EXPECT_EQ(fresh.stored(QStringLiteral("VideoSource%1").arg(camera)), "Camera " + number);
        EXPECT_EQ(fresh.stored(QStringLiteral("txtEmailBodyOfMessage%1").arg(camera)),
                  "Invader detected on Camera " + number);
    }
}

TEST_F(CameraFormTest, StoredRecordSurvivesLoadAndSave) {
    const std::vector<std::pair<QString, QString>> values = {
        {"VideoSource0", "Porch"},
        {"txtFromEmailAddress0", "a@b.c"},
        {"txtToEmailAddress0", "d@e.f"},
        {"txtEmailServer0", "smtp.b.c"},
        {"txtEmailBodyOfMessage0", "Someone"},
        {"smtp_port0", "587"},
        {"shellexec0", "run.sh"},
        {"alarm_again0", "30"},
        {"alarm_file0", "siren.wav"},
        {"dur0", "500"},
        {"JpgQuality0", "70"},
        {"videosec0", "12"},
        {"MonLen0", "100"},
        {"MonDelete0", "3"},
        {"MonUlInterval0", "120"},
        {"VoicePager0", "True"},
        {"PagerCode0", "12#*,"},
        {"PagerPause0", "5"},
        {"ftpsite0", "ftp.b.c"},
        {"fname0", "me"},
        {"fdir0", "/up"},
        {"ftp_port0", "2121"},
        {"PassiveFtp0", "1"},
        {"slider0", "7"},
        {"check10", "0"},
        {"check20", "1"},
        {"check30", "1"},
        {"check40", "0"},
        {"check50", "0"},
        {"check60", "1"},
        {"check70", "1"},
        {"check80", "1"},
        {"check90", "1"},
        {"check100", "1"},
        {"check110", "1"},
        {"check120", "0"},
        {"check150", "1"},
        {"check160", "1"},
        {"voicefile0", "Intruder"},
    };
    for (const auto& [key, value] : values)
        store.seed(key, value);
    store.seedSecret("fpassword0", "s3cret");
    auto form = loadForm();

    RecordingStore fresh;
    form->save_setting();
    for (const auto& [key, value] : values)
        EXPECT_EQ(store.stored(key), value) << key.toStdString();
    EXPECT_TRUE(store.secret("fpassword0") == "s3cret");
    EXPECT_NE(store.stored("fpassword0"), "s3cret");
}

// The worker reads the alarm settings at the moment it needs them: the value follows the
// controls through loading and every later change, with nothing to apply.
TEST_F(CameraFormTest, AlarmSettingsFollowTheControls) {
    store.seed("alarm_again0", "30");
    store.seed("alarm_file0", "siren.wav");
    store.seed("PagerCode0", "12#");
    store.seed("VoicePager0", "True");
    store.seed("check10", "1");
    store.seed("check40", "0");
    auto form = loadForm();
    const engine::AlarmSettings& now = form->alarmSettings();
    EXPECT_EQ(now.reAlarmSeconds, "30");
    EXPECT_EQ(now.alarmSoundFile, "siren.wav");
    EXPECT_EQ(now.pagerCode, "12#");
    EXPECT_TRUE(now.alarmSoundOn);
    EXPECT_FALSE(now.recordImageOn);
    EXPECT_FALSE(now.voiceCall) << "pager";

    struct Case {
        const char* what;
        std::function<void(frmSet&)> change;
        std::function<bool(const engine::AlarmSettings&)> seen;
    };
    const Case cases[] = {
        {"delay typed", [](frmSet& f) { f.Text2->setText("7"); },
         [](const engine::AlarmSettings& v) { return v.alarmDelaySeconds == "7"; }},
        {"delay cleared", [](frmSet& f) { f.Text2->clear(); },
         [](const engine::AlarmSettings& v) { return v.alarmDelaySeconds.isEmpty(); }},
        {"pager pause", [](frmSet& f) { f.Text4->setText("9"); },
         [](const engine::AlarmSettings& v) { return v.pagerPauseSeconds == "9"; }},
        {"voice text", [](frmSet& f) { f.Text14->setText("Back door"); },
         [](const engine::AlarmSettings& v) { return v.voiceMessage == "Back door"; }},
        {"sound off", [](frmSet& f) { f.Check1->setChecked(false); },
         [](const engine::AlarmSettings& v) { return !v.alarmSoundOn; }},
        {"phone call on", [](frmSet& f) { f.Check2->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.phoneCallOn; }},
        {"record image on", [](frmSet& f) { f.Check4->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.recordImageOn; }},
        {"web alert on", [](frmSet& f) { f.Check6->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.webServiceAlertOn; }},
        {"X10 on", [](frmSet& f) { f.Check16->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.x10ApplianceOn; }},
        {"voice chosen", [](frmSet& f) { f.Option1->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.voiceCall; }},
        {"pager chosen", [](frmSet& f) { f.Option2->setChecked(true); },
         [](const engine::AlarmSettings& v) { return !v.voiceCall; }},
    };
    for (const Case& c : cases) {
        c.change(*form);
        EXPECT_TRUE(c.seen(form->alarmSettings())) << c.what;
    }
}

// Detection values are taken from the controls with the boxes' own fallbacks.
TEST_F(CameraFormTest, DetectionSettingsConvertEachBox) {
    auto form = loadForm();
    form->Slider1->setValue(4);
    form->Text8->setText("250");
    // Text that is not a number is put in on purpose, to reach the fallback of 80 instead of the
    // loaded default of 81.
    form->Text3->setText("abc");
    form->Check10->setChecked(true);
    form->Check12->setChecked(false);
    const engine::DetectionSettings values = form->detectionSettings();
    EXPECT_EQ(values.SliderValue, 4);
    EXPECT_EQ(values.MaxColorDiff, 52);
    EXPECT_EQ(values.iDuration, 250);
    EXPECT_EQ(values.iPicQuality, 80) << "a bad quality falls back";
    EXPECT_TRUE(values.lbcompareFirst);
    EXPECT_FALSE(values.lbVideoDetect);
    // Compared with the box instead of a fixed value, because Check13 is not filled from the
    // store.
    EXPECT_EQ(values.lbDtimedate, form->Check13->isChecked());
    form->Text8->clear();
    // The settings must be fetched anew here, since the value taken above is a separate object
    // that does not follow the controls. The empty box gives 100, not the 300 a fresh form starts
    // with.
    EXPECT_EQ(form->detectionSettings().iDuration, 100) << "an empty duration falls back";
}

TEST_F(CameraFormTest, VoicePagerChoosesTheOptionButton) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"True", true}, {"-1", true}, {"False", false}, {"0", false}, {nullptr, false}};
    for (const auto& [stored, pager] : cases) {
        RecordingStore local;
        if (stored)
            local.seed("VoicePager0", stored);
        frmSet form(local, runtime, 0, [] { return RunStopped; });
        form.Form_Load();
        EXPECT_EQ(form.Option2->isChecked(), pager) << (stored ? stored : "absent");
        EXPECT_EQ(form.Option1->isChecked(), !pager) << (stored ? stored : "absent");
        form.save_setting();
        EXPECT_EQ(local.stored("VoicePager0"), pager ? "True" : "False");
    }
}

TEST_F(CameraFormTest, LoadOrderDecidesTheMailCouplings) {
    struct Case {
        const char* check3;
        const char* check9;
        bool sendMail;
        bool withPicture;
    };
    // "With Picture" ticks "Send Email" because it loads after it; the reverse order would
    // have cleared it again.
    for (const Case& c : {Case{"0", "1", true, true}, Case{"1", "0", true, false},
                          Case{"0", "0", false, false}, Case{"1", "1", true, true}}) {
        RecordingStore local;
        local.seed("check30", c.check3);
        local.seed("check90", c.check9);
        frmSet form(local, runtime, 0, [] { return RunStopped; });
        form.Form_Load();
        EXPECT_EQ(form.Check3->isChecked(), c.sendMail) << c.check3 << c.check9;
        EXPECT_EQ(form.Check9->isChecked(), c.withPicture) << c.check3 << c.check9;
    }
}

// The stored ticks must have their effect on other controls by the end of loading, without a
// click. The recipient box stays enabled while the sender, server and port boxes are disabled, and
// Check1 stays usable in monitor mode.
TEST_F(CameraFormTest, MapiAndMonitorModeSetTheEnabledStatesWhileLoading) {
    store.seed("check110", "1");
    store.seed("check150", "1");
    auto form = loadForm();
    for (QWidget* box :
         {static_cast<QWidget*>(form->Text16), static_cast<QWidget*>(form->txtEmailServer),
          static_cast<QWidget*>(form->txtFromEmailAddress)})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(form->txtToEmailAddress->isEnabled());
    EXPECT_EQ(form->Frame2->title(), "Monitor Mode");
    for (QWidget* box :
         std::initializer_list<QWidget*>{form->Check2, form->Check3, form->Check5, form->Check7,
                                         form->Check9, form->Check16, form->Label1, form->Text3})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(form->Check1->isEnabled());

    // Unticking must undo the disabling as well as change the caption.
    form->Check15->setChecked(false);
    EXPECT_EQ(form->Frame2->title(), "Trigger Mode");
    EXPECT_TRUE(form->Check2->isEnabled());
}

// The caption is set when Check15 changes, not by loading as such. A fresh record leaves that box
// unticked, so nothing changes and the caption stays empty; "Trigger Mode" appears only once
// monitor mode has been switched off again.
TEST_F(CameraFormTest, ActionsFrameHasNoCaptionUntilMonitorModeChanges) {
    auto form = loadForm();
    EXPECT_EQ(form->Frame2->title(), "");
    EXPECT_TRUE(form->Check2->isEnabled());
}

// A bad value is ignored, not bent into range: a stored slider of 12 gives the default 4 and not
// the highest position. 70000 does not fit a 16-bit integer, so Check2 stays unticked although the
// number is not zero.
TEST_F(CameraFormTest, UnreadableSliderOrCheckValuesKeepTheirDefaults) {
    store.seed("slider0", "12");
    store.seed("check10", "abc");
    store.seed("check120", "");
    store.seed("check20", "70000");
    auto form = loadForm();
    EXPECT_EQ(form->Slider1->value(), 4);
    EXPECT_TRUE(form->Check1->isChecked());
    EXPECT_TRUE(form->Check12->isChecked());
    EXPECT_FALSE(form->Check2->isChecked());
}

// Covers both ways the value can change, by loading and by moving the slider, and includes 0 as a
// valid level.
TEST_F(CameraFormTest, SliderCaptionFollowsItsValue) {
    store.seed("slider0", "9");
    auto form = loadForm();
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 9");
    form->Slider1->setValue(0);
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 0");
}

TEST_F(CameraFormTest, DisplayTimeDateIsLoadedWithTheRecord) {
    store.seed("check130", "0");
    auto form = loadForm();
    EXPECT_FALSE(form->Check13->isChecked());
    EXPECT_FALSE(form->detectionSettings().lbDtimedate);
    std::vector<bool> overlay;
    form->setDateOverlaySink([&](bool on) { overlay.push_back(on); });

    // The box's click handler switches the worker's overlay.
    form->Check13->setChecked(true);
    EXPECT_EQ(overlay, std::vector<bool>{true});
    form->save_setting();
    EXPECT_EQ(store.stored("check130"), "1");
}

TEST_F(CameraFormTest, SaveAppliesEachBoxsRange) {
    auto form = loadForm();
    struct Case {
        QLineEdit* box;
        const char* key;
        QString typed;
        QString saved;
    };
    const std::vector<Case> cases = {
        {form->Text3, "JpgQuality0", "5", "80"},
        {form->Text5, "alarm_again0", "", "10"},
        {form->Text8, "dur0", "300", "300"},
        {form->Text8, "dur0", "6001", "100"},
        {form->Text13, "MonLen0", "0", "360"},
        {form->Text15, "MonDelete0", "25", "7"},
        {form->Text23, "MonUlInterval0", "x", "60"},
        {form->Text1, "videosec0", "", "0"},
        {form->Text4, "PagerPause0", "0", "8"},
        {form->Text16, "smtp_port0", "", "25"},
        {form->Text16, "smtp_port0", "65535", "65535"},
        {form->Text17, "ftp_port0", "99999", "21"},
        {form->Text5, "alarm_again0", "99999999999", "10"},
    };
    for (const Case& c : cases) {
        c.box->setText(c.typed);
        form->save_setting();
        EXPECT_EQ(store.stored(c.key), c.saved) << c.key << " " << c.typed.toStdString();
    }
}

// The video seconds must stay strictly below the re-alarm seconds; otherwise they become one less.
// With 8 and 5 the result is 4, with 5 and 5 it is also 4, and 3 is left as it is.
TEST_F(CameraFormTest, LeavingTheReAlarmBoxKeepsVideoSecondsBelowIt) {
    auto form = loadForm();
    struct Case {
        QString text1;
        QString text5;
        QString text1After;
    };
    for (const Case& c :
         {Case{"8", "5", "4"}, Case{"3", "5", "3"}, Case{"5", "5", "4"}, Case{"9", "", "9"}}) {
        form->Text1->setText(c.text1);
        form->Text5->setText(c.text5);
        leave(form->Text5);
        EXPECT_EQ(form->Text1->text(), c.text1After)
            << c.text1.toStdString() << "/" << c.text5.toStdString();
    }
    // An empty re-alarm box falls back to 10 first, so 9 stays.
    EXPECT_EQ(form->Text5->text(), "10");

    // The rule also holds from the other side: leaving the video box with 7 against a re-alarm of
    // 6 lowers it to 5.
    form->Text5->setText("6");
    form->Text1->setText("7");
    leave(form->Text1);
    EXPECT_EQ(form->Text1->text(), "5");
}

// Both 5 and 100 are refused and replaced by 80, as is an empty box, whereas 10 is still accepted.
// The correction shows in the box on leaving it, without a save.
TEST_F(CameraFormTest, LeavingJpegQualityRestoresItsFallback) {
    auto form = loadForm();
    for (const QString& typed : {QString("5"), QString(""), QString("100")}) {
        form->Text3->setText(typed);
        leave(form->Text3);
        EXPECT_EQ(form->Text3->text(), "80") << typed.toStdString();
    }
    form->Text3->setText("10");
    leave(form->Text3);
    EXPECT_EQ(form->Text3->text(), "10");
}

TEST_F(CameraFormTest, TypingRules) {
    auto form = loadForm();
    form->Text6->clear();
    QTest::keyClicks(form->Text6, "1#*,a9");
    EXPECT_EQ(form->Text6->text(), "1#*,9");

    form->Text5->clear();
    QTest::keyClicks(form->Text5, "12a345");
    EXPECT_EQ(form->Text5->text(), "1234");

    // A stored value longer than the box takes is kept whole.
    store.seed("PagerCode0", "12345678901");
    form->load_setting();
    EXPECT_EQ(form->Text6->text(), "12345678901");
}

TEST_F(CameraFormTest, ClosingHidesUntilTheProgramCloses) {
    auto form = loadForm();
    form->show();
    form->Text14->setText("changed");
    store.clearLog();

    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(store.saves.isEmpty());
    EXPECT_EQ(form->Text14->text(), "changed");

    runState = RunClosing;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(store.saves.size(), LoadedBaseNames.size());
    EXPECT_EQ(store.stored("voicefile0"), "changed");
    form->Form_Unload();
    EXPECT_EQ(store.saves.size(), LoadedBaseNames.size());
}

// Each page button shows its page and hides every other.
TEST_F(CameraFormTest, PageButtonsSwitchPages) {
    auto form = loadForm();
    form->ABut[3]->click();
    EXPECT_EQ(form->ActivePage(), 3);
    for (int page = 0; page < frmSet::PageCount; ++page)
        EXPECT_EQ(form->SetFrame[page]->isHidden(), page != 3) << page;
}

// A hidden form is built without windows of its own: a page shown as a window of its own before
// it joins the form costs the start-up a trip to the window system for nothing.
TEST_F(CameraFormTest, BuildingTheFormOpensNoWindow) {
    struct SurfaceCounter : QObject {
        int created = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::PlatformSurface &&
                static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceCreated)
                ++created;
            return false;
        }
    } surfaces;
    qApp->installEventFilter(&surfaces);
    auto form = loadForm();
    qApp->removeEventFilter(&surfaces);
    EXPECT_EQ(surfaces.created, 0);
    for (int page = 0; page < frmSet::PageCount; ++page)
        EXPECT_EQ(form->SetFrame[page]->window(), form.get()) << page;
}

// A smaller size is requested than the form allows, and the form must stay at its minimum or
// above.
TEST_F(CameraFormTest, FormKeepsItsSmallestSize) {
    auto form = loadForm();
    form->resize(200, 200);
    EXPECT_GE(form->width(), 306);
    EXPECT_GE(form->height(), 356);
}

// The two ends may come in either order and both belong to the range. Clearing from 200 to 60 is
// cut at the row's end, so slot 60 goes inactive and 59 stays active. A range wholly before the
// row changes nothing, and asking for slot -1 gives false.
TEST(WeekScheduleRowTest, FillCoversBothEndsAndClipsToTheRow) {
    WeekScheduleRow row;
    row.fill(0, 144, true);
    row.fill(200, 60, false);
    EXPECT_TRUE(row.slotActive(59));
    EXPECT_FALSE(row.slotActive(60));
    EXPECT_FALSE(row.slotActive(143));
    row.fill(-5, -1, true);
    EXPECT_FALSE(row.slotActive(60));
    EXPECT_FALSE(row.slotActive(-1));
    EXPECT_TRUE(row.slotActive(0));
}

// The form's buttons and what they hand the main window.
class CameraFormButtonsTest : public CameraFormTest {
protected:
    // Each action writes a distinct text into calls, so a test can check which action ran, with
    // what argument and in what order. The actions capture the fixture, which must outlive the
    // form.
    std::unique_ptr<frmSet> loadWithActions() {
        auto form = loadForm();
        frmSet::Actions actions;
        actions.chooseDevice = [this](const QString& device) { calls << "device " + device; };
        actions.renameCamera = [this](const QString& name) { calls << "name " + name; };
        actions.capFilterConfig = [this] { calls << QStringLiteral("filter page"); };
        actions.previewPinConfig = [this] { calls << QStringLiteral("pin page"); };
        actions.openMaskEditor = [this] { calls << QStringLiteral("mask editor"); };
        actions.openHelp = [this](const QString& fragment) { calls << "help " + fragment; };
        // The path plays the program folder: the file dialog starts there, and a file chosen
        // directly in it is shown by name alone.
        form->setActions(std::move(actions), dialogs, QStringLiteral("/opt/tavix"));
        return form;
    }
    platform::ui::ScriptedDialogs dialogs;
    QStringList calls;
};

// The text in the box decides, not the list index. The disconnect entry and an empty text both
// arrive as an empty device name, and a typed name is passed on like a listed one.
TEST_F(CameraFormButtonsTest, DeviceChoiceConnectsOrDisconnects) {
    const struct {
        const char* text; // typed or chosen
        int index;        // the list entry chosen; -1 for a typed text
        const char* call;
    } cases[] = {
        {"Test Pattern", 0, "device Test Pattern"},
        {"USB Camera", 1, "device USB Camera"},
        {"---DisConnect---", 2, "device "},
        {"Typed Camera", -1, "device Typed Camera"},
        {"", -1, "device "},
    };
    auto form = loadWithActions();
    for (const char* device : {"Test Pattern", "USB Camera", "---DisConnect---"})
        form->Combo3->addItem(QLatin1String(device));
    for (const auto& c : cases) {
        // Cleared before the box is touched, so the single expected call also proves that setting
        // the index or the text does not connect anything by itself.
        calls.clear();
        form->Combo3->setCurrentIndex(c.index);
        // The text is set after the index, because choosing an index in an editable combo box
        // replaces the text.
        form->Combo3->setEditText(QLatin1String(c.text));
        form->Combo3_Click();
        EXPECT_EQ(calls, QStringList{QLatin1String(c.call)}) << c.text;
    }
}

// As the user works the box: a name typed and Enter connects it once and adds nothing to the
// list; picking an entry from the list runs the choice once too.
TEST_F(CameraFormButtonsTest, TypedDeviceAndEnterConnectsItOnceAndListsNothing) {
    auto form = loadWithActions();
    for (const char* device : {"Test Pattern", "---DisConnect---"})
        form->Combo3->addItem(QLatin1String(device));
    form->show();
    QLineEdit* box = form->Combo3->lineEdit();
    const struct {
        int chosenBefore;
        const char* typed;
        const char* call;
    } cases[] = {
        {1, "Garden Camera", "device Garden Camera"},
        {0, "Porch Camera", "device Porch Camera"},
        {0, "---DisConnect---", "device "},
        {1, "Test Pattern", "device Test Pattern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        form->Combo3->setCurrentIndex(c.chosenBefore);
        calls.clear();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, QStringList{QLatin1String(c.call)});
        EXPECT_EQ(form->Combo3->count(), 2);
        EXPECT_EQ(form->Combo3->itemText(1), QStringLiteral("---DisConnect---"));
    }
    calls.clear();
    form->Combo3->setCurrentIndex(1);
    emit form->Combo3->activated(1);
    EXPECT_EQ(calls, QStringList{QStringLiteral("device ")});
}

// An answer without text leaves the title alone and reaches no action, while a real name changes
// the title and is passed on once.
TEST_F(CameraFormButtonsTest, CameraNameChangesOnlyOnAnAnswer) {
    auto form = loadWithActions();
    dialogs.queueInputBox(QString());
    form->ARButton3->click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Camera 1"));
    EXPECT_TRUE(calls.isEmpty());
    dialogs.queueInputBox(QStringLiteral("Hall"));
    form->ARButton3->click();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Hall"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("name Hall")});
    // Stops the test if a dialog is missing, since the lines below index into the list.
    ASSERT_EQ(dialogs.inputBoxes().size(), 2);
    EXPECT_EQ(dialogs.inputBoxes()[0].prompt, QStringLiteral("Camera Name"));
    EXPECT_EQ(dialogs.inputBoxes()[0].title, QString());
    EXPECT_EQ(dialogs.inputBoxes()[0].defaultAnswer, QString());
}

// The folder is dropped only for a file lying directly in the program folder. One in a subfolder
// keeps its full path, as its bare name would no longer say where it is.
TEST_F(CameraFormButtonsTest, BrowseKeepsTheFolderUnlessItIsTheProgramFolder) {
    const struct {
        const char* chosen;
        const char* text7;
    } cases[] = {
        {"/opt/tavix/siren.wav", "siren.wav"},
        {"/home/ann/sounds/bell.wav", "/home/ann/sounds/bell.wav"},
        {"/opt/tavix/sub/bell.wav", "/opt/tavix/sub/bell.wav"},
    };
    auto form = loadWithActions();
    for (const auto& c : cases) {
        dialogs.queueOpenFile(platform::ui::OpenFileAnswer{QLatin1String(c.chosen), 1, 0});
        form->Command6->click();
        EXPECT_EQ(form->Text7->text(), QLatin1String(c.text7));
    }
    // No answer is queued for this click, and the path left by the last case must survive it.
    form->Command6->click(); // cancelled
    EXPECT_EQ(form->Text7->text(), QStringLiteral("/opt/tavix/sub/bell.wav"));
    const platform::ui::OpenFileRequest& request = dialogs.openFileRequests().first();
    EXPECT_EQ(request.title, QStringLiteral("Load Wave"));
    EXPECT_EQ(request.filter, QStringLiteral("Wave Files (*.wav)|*.wav"));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExtension, QStringLiteral("wav"));
    EXPECT_EQ(request.initialFolder, QStringLiteral("/opt/tavix"));
    EXPECT_EQ(request.flags, platform::ui::OpenFileMustExist | platform::ui::OpenHideReadOnly);
}

TEST_F(CameraFormButtonsTest, ButtonsReachTheMainWindow) {
    auto form = loadWithActions();
    form->ARButton6->click();
    form->ARButton7->click();
    form->Exclude_Button->click();
    // The help buttons are clicked in array order, and the expected list shows two targets taking
    // turns.
    for (QPushButton* help : form->Command3)
        help->click();
    EXPECT_EQ(calls, (QStringList{"filter page", "pin page", "mask editor", "help #CameraDialog",
                                  "help #CameraDialogAdvTab", "help #CameraDialog",
                                  "help #CameraDialogAdvTab"}));
}

// The active slots of a row as text: '#' active, '.' not.
QString slotsOf(const frmSet& form, int row) {
    QString text;
    for (int slot = 0; slot < WeekScheduleRow::Slots; ++slot)
        text += form.scheduleSlotActive(row, slot) ? u'#' : u'.';
    return text;
}

// Writes the expected row in the same form as the real one, so a failed comparison shows both as
// strips. If the first slot lies after the last, no slot is active; the Clear case uses 1 and 0
// for that.
QString slotsText(int firstActive, int lastActive) {
    QString text;
    for (int slot = 0; slot < WeekScheduleRow::Slots; ++slot)
        text += slot >= firstActive && slot <= lastActive ? u'#' : u'.';
    return text;
}

TEST_F(CameraFormTest, ScheduleDragsFillTheSlots) {
    // Only presses and moves use the row and x; for the release and the two buttons they are
    // fillers.
    struct Step {
        char kind; // d down, m move, u up, W Whole Day, C Clear
        int row;
        double x;
    };
    // In the first case the last two moves are at 71 and 72, and both columns end inactive, so 70
    // is the last active slot. In the second, the move to 50 clears up to the end and the move
    // back to 40 clears that far, leaving 0 to 39.
    const struct Case {
        const char* name;
        std::vector<Step> steps;
        int row, firstActive, lastActive; // the row's expected active slots
        int untouchedRow;                 // another row that stays wholly active
    } cases[] = {
        // The first move after loading also clears from the pointer to the row's end; the column
        // under the pointer and the one of the previous move end inactive.
        {"rightwards in a fresh form",
         {{'d', 0, 60}, {'m', 0, 70}, {'m', 0, 71}, {'m', 0, 72}},
         0,
         0,
         70,
         1},
        // Moving back clears what lies between the pointer and the previous move.
        {"right then back left",
         {{'d', 1, 30}, {'m', 1, 50}, {'m', 1, 40}, {'u', 1, 0}},
         1,
         0,
         39,
         0},
        {"leftwards over a cleared row",
         {{'d', 2, 100}, {'C', 0, 0}, {'m', 2, 90}, {'m', 2, 89}, {'u', 2, 0}},
         2,
         91,
         100,
         0},
        {"moves after the release draw nothing",
         {{'d', 0, 10}, {'m', 0, 12}, {'u', 0, 0}, {'m', 0, 140}, {'m', 0, 3}},
         0,
         0,
         11,
         2},
        {"beyond the right end clamps at 144",
         {{'C', 0, 0}, {'d', 0, 140}, {'m', 0, 300}},
         0,
         140,
         143,
         1},
        {"Whole Day before any press acts on the week days",
         {{'C', 0, 0}, {'W', 0, 0}},
         0,
         0,
         143,
         1},
        {"Clear acts on the row pressed last", {{'d', 2, 5}, {'u', 2, 0}, {'C', 0, 0}}, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a newly loaded form, because the first move after loading behaves
        // differently, all rows must start active, and the buttons depend on which row was pressed
        // last.
        auto form = loadForm();
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case 'd':
                form->PictWeek_MouseDown(step.row, step.x);
                break;
            case 'm':
                form->PictWeek_MouseMove(step.row, step.x);
                break;
            case 'u':
                form->PictWeek_MouseUp();
                break;
            case 'W':
                form->Command7[1]->click();
                break;
            case 'C':
                form->Command7[0]->click();
                break;
            }
        }
        EXPECT_EQ(slotsOf(*form, c.row), slotsText(c.firstActive, c.lastActive));
        // Another row must still be wholly active, which shows that a drag or button did not spill
        // over.
        EXPECT_EQ(slotsOf(*form, c.untouchedRow), slotsText(0, 143));
    }
}

// A column is ten minutes, so 75 is 750 minutes, or 12 : 30, and positions outside 0 to 144 are
// clamped. The half columns fit hours taken from the unrounded position and minutes from it
// rounded to the even neighbour: 5.5 is hour 0 and rounds to 6, a full hour, which gives 0
// minutes.
TEST_F(CameraFormTest, ScheduleCaptionShowsTheTimeUnderThePointer) {
    const struct {
        double x;
        const char* caption;
    } cases[] = {{75, "12 : 30"}, {0, "0 : 0"},     {144, "24 : 0"}, {300, "24 : 0"},
                 {-8, "0 : 0"},   {143, "23 : 50"}, {5.5, "0 : 0"},  {6.5, "1 : 0"}};
    auto form = loadForm();
    for (const auto& c : cases) {
        form->PictWeek_MouseMove(1, c.x);
        EXPECT_EQ(form->Frame10->title(), QLatin1String(c.caption)) << c.x;
    }
    // Moving without a press updates the caption but must leave the slots as they were.
    EXPECT_EQ(slotsOf(*form, 1), slotsText(0, 143)) << "moves without a press draw nothing";
}

// The strip turns real mouse events into the editor's steps, in column units.
TEST_F(CameraFormTest, ScheduleRowTakesMouseEvents) {
    auto form = loadForm();
    form->show();
    WeekScheduleRow* row = form->PictWeek[1];
    // Pixel positions are built from the column width, with one pixel added to land inside the
    // column instead of on its edge.
    const int w = WeekScheduleRow::ColumnWidth;
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10 * w + 1, 5));
    QTest::mouseMove(row, QPoint(20 * w + 1, 5));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20 * w + 1, 5));
    // The single move to column 20 is the first after loading, so it clears from there to the
    // row's end and leaves 0 to 19 active. Column 20 is 200 minutes, hence the caption 3 : 20.
    EXPECT_EQ(slotsOf(*form, 1), slotsText(0, 19));
    EXPECT_EQ(form->Frame10->title(), QStringLiteral("3 : 20"));
}

// The week schedule is kept with the camera's record: what was drawn is drawn again at the next
// start, and the worker reads the same slots.
TEST_F(CameraFormTest, AScheduleDrawnSavedAndLoadedIsTheSameDrawing) {
    std::array<QString, 3> drawn;
    {
        auto form = loadForm();
        form->PictWeek_MouseDown(0, 30);
        form->PictWeek_MouseMove(0, 60);
        form->PictWeek_MouseUp();
        form->PictWeek_MouseDown(1, 0);
        form->PictWeek_MouseUp();
        form->Command7[0]->click();
        form->PictWeek_MouseDown(2, 100);
        form->PictWeek_MouseMove(2, 120);
        form->PictWeek_MouseUp();
        for (int row = 0; row < 3; ++row)
            drawn[row] = slotsOf(*form, row);
        form->save_setting();
    }
    EXPECT_EQ(store.stored("ScheduleSaturday0"), QString(144, '0'));
    EXPECT_EQ(store.stored("ScheduleWeekDay0"), QString(60, '1') + QString(84, '0'));
    auto form = loadForm();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(slotsOf(*form, row), drawn[row]) << row;
        EXPECT_EQ(form->PictWeek[row]->slotsText(),
                  form->record().value(engine::CameraSettings::ScheduleKeys[row]))
            << row;
    }
}

// A stored row that does not read as a day of slots loads wholly active, said once; the other
// rows load as stored.
TEST_F(CameraFormTest, AnUnreadableScheduleRowLoadsWholeDayActive) {
    store.seed("ScheduleWeekDay0", QString(143, '0'));
    store.seed("ScheduleSaturday0", QString(144, '0'));
    store.seed("ScheduleSunday0", QString(143, '0') + "x");
    engine::traceLog().add("before");
    const qsizetype before = engine::traceLog().lines().size();
    auto form = loadForm();
    const QStringList traced = engine::traceLog().lines().mid(before);
    EXPECT_EQ(slotsOf(*form, 0), slotsText(0, 143));
    EXPECT_EQ(slotsOf(*form, 1), slotsText(1, 0));
    EXPECT_EQ(slotsOf(*form, 2), slotsText(0, 143));
    ASSERT_EQ(traced.size(), 2) << traced.join('\n').toStdString();
    EXPECT_TRUE(traced[0].contains("ScheduleWeekDay0"));
    EXPECT_TRUE(traced[1].contains("ScheduleSunday0"));
}

} // namespace
