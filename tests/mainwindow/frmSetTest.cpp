#include "mainwindow/frmSet.h"
#include "mainwindow/WeekScheduleRow.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "tests/mainwindow/SettingsFixture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

// The record's keys in the order the form loads them.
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
                                     "voicefile"};

QStringList withSuffix(const QStringList& names, int camera) {
    QStringList keys;
    for (const QString& name : names)
        keys << name + QString::number(camera);
    return keys;
}

class CameraFormTest : public ::testing::Test {
protected:
    std::unique_ptr<frmSet> loadForm(std::int16_t camera = 0) {
        auto form = std::make_unique<frmSet>(store, runtime, camera, [this] { return runState; });
        form->Form_Load();
        return form;
    }

    RecordingStore store;
    platform::runtime::FakeRuntime runtime;
    RunState runState = RunStopped;
};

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
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 4");
    EXPECT_TRUE(form->Option1->isChecked());
    EXPECT_FALSE(form->Option2->isChecked());
    for (const WeekScheduleRow* row : form->PictWeek)
        for (int slot = 0; slot < WeekScheduleRow::Slots; ++slot)
            ASSERT_TRUE(row->slotActive(slot)) << slot;
    EXPECT_EQ(form->ActivePage(), 0);
    EXPECT_FALSE(form->SetFrame[0]->isHidden());
    for (int page = 1; page < frmSet::PageCount; ++page)
        EXPECT_TRUE(form->SetFrame[page]->isHidden()) << page;
}

TEST_F(CameraFormTest, LoadReadsTheFortyKeysInOrder) {
    auto form = loadForm();
    EXPECT_EQ(store.reads, withSuffix(LoadedBaseNames, 0));
}

TEST_F(CameraFormTest, SaveWritesFortyOneKeysWithTheCameraSuffix) {
    for (std::int16_t camera : {0, 1}) {
        RecordingStore fresh;
        frmSet form(fresh, runtime, camera, [] { return RunClosing; });
        form.Form_Load();
        form.save_setting(camera);
        EXPECT_EQ(fresh.saves, withSuffix(LoadedBaseNames + QStringList{"check13"}, camera));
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
    form->save_setting(0);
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
    EXPECT_EQ(now.Text5, "30");
    EXPECT_EQ(now.Text7, "siren.wav");
    EXPECT_EQ(now.Text6, "12#");
    EXPECT_TRUE(now.Check1);
    EXPECT_FALSE(now.Check4);
    EXPECT_FALSE(now.Option1) << "pager";

    struct Case {
        const char* what;
        std::function<void(frmSet&)> change;
        std::function<bool(const engine::AlarmSettings&)> seen;
    };
    const Case cases[] = {
        {"delay typed", [](frmSet& f) { f.Text2->setText("7"); },
         [](const engine::AlarmSettings& v) { return v.Text2 == "7"; }},
        {"delay cleared", [](frmSet& f) { f.Text2->clear(); },
         [](const engine::AlarmSettings& v) { return v.Text2.isEmpty(); }},
        {"pager pause", [](frmSet& f) { f.Text4->setText("9"); },
         [](const engine::AlarmSettings& v) { return v.Text4 == "9"; }},
        {"voice text", [](frmSet& f) { f.Text14->setText("Back door"); },
         [](const engine::AlarmSettings& v) { return v.Text14 == "Back door"; }},
        {"sound off", [](frmSet& f) { f.Check1->setChecked(false); },
         [](const engine::AlarmSettings& v) { return !v.Check1; }},
        {"phone call on", [](frmSet& f) { f.Check2->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.Check2; }},
        {"record image on", [](frmSet& f) { f.Check4->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.Check4; }},
        {"web alert on", [](frmSet& f) { f.Check6->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.Check6; }},
        {"X10 on", [](frmSet& f) { f.Check16->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.Check16; }},
        {"voice chosen", [](frmSet& f) { f.Option1->setChecked(true); },
         [](const engine::AlarmSettings& v) { return v.Option1; }},
        {"pager chosen", [](frmSet& f) { f.Option2->setChecked(true); },
         [](const engine::AlarmSettings& v) { return !v.Option1; }},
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
    EXPECT_EQ(values.lbDtimedate, form->Check13->isChecked());
    form->Text8->clear();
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
        form.save_setting(0);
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

    form->Check15->setChecked(false);
    EXPECT_EQ(form->Frame2->title(), "Trigger Mode");
    EXPECT_TRUE(form->Check2->isEnabled());
}

TEST_F(CameraFormTest, ActionsFrameHasNoCaptionUntilMonitorModeChanges) {
    auto form = loadForm();
    EXPECT_EQ(form->Frame2->title(), "");
    EXPECT_TRUE(form->Check2->isEnabled());
}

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

TEST_F(CameraFormTest, SliderCaptionFollowsItsValue) {
    store.seed("slider0", "9");
    auto form = loadForm();
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 9");
    form->Slider1->setValue(0);
    EXPECT_EQ(form->Frame9->title(), "Sensitivity Level : 0");
}

TEST_F(CameraFormTest, DisplayTimeDateIsSavedButNotLoaded) {
    store.seed("check130", "0");
    auto form = loadForm();
    std::vector<bool> overlay;
    form->setDateOverlaySink([&](bool on) { overlay.push_back(on); });
    const bool before = form->Check13->isChecked();
    EXPECT_EQ(store.reads.filter("check13", Qt::CaseInsensitive), QStringList{});

    // The main window restores the box; its click handler switches the worker's overlay.
    form->Check13->setChecked(!before);
    EXPECT_EQ(overlay, std::vector<bool>{!before});
    form->save_setting(0);
    EXPECT_EQ(store.stored("check130"), before ? "0" : "1");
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
        {form->Text17, "ftp_port0", "99999", "99999"},
        {form->Text5, "alarm_again0", "99999999999", "10"},
    };
    for (const Case& c : cases) {
        c.box->setText(c.typed);
        form->save_setting(0);
        EXPECT_EQ(store.stored(c.key), c.saved) << c.key << " " << c.typed.toStdString();
    }
}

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

    form->Text5->setText("6");
    form->Text1->setText("7");
    leave(form->Text1);
    EXPECT_EQ(form->Text1->text(), "5");
}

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
    store.seed("alarm_again0", "123456");
    form->load_setting();
    EXPECT_EQ(form->Text5->text(), "123456");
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
    EXPECT_EQ(store.saves.size(), 41);
    EXPECT_EQ(store.stored("voicefile0"), "changed");
    form->Form_Unload();
    EXPECT_EQ(store.saves.size(), 41);
}

// Each page button shows its page and hides every other.
TEST_F(CameraFormTest, PageButtonsSwitchPages) {
    auto form = loadForm();
    form->ABut[3]->click();
    EXPECT_EQ(form->ActivePage(), 3);
    for (int page = 0; page < frmSet::PageCount; ++page)
        EXPECT_EQ(form->SetFrame[page]->isHidden(), page != 3) << page;
}

TEST_F(CameraFormTest, FormKeepsItsSmallestSize) {
    auto form = loadForm();
    form->resize(200, 200);
    EXPECT_GE(form->width(), 306);
    EXPECT_GE(form->height(), 356);
}

TEST(WeekScheduleRowTest, FillCoversBothEndsAndClipsToTheRow) {
    WeekScheduleRow row;
    row.fill(0, 144, WeekScheduleRow::Active);
    row.fill(200, 60, WeekScheduleRow::Inactive);
    EXPECT_TRUE(row.slotActive(59));
    EXPECT_FALSE(row.slotActive(60));
    EXPECT_FALSE(row.slotActive(143));
    row.fill(-5, -1, WeekScheduleRow::Active);
    EXPECT_FALSE(row.slotActive(60));
    EXPECT_FALSE(row.slotActive(-1));
    EXPECT_EQ(row.pixel(0, 20), WeekScheduleRow::Active);
}

} // namespace
