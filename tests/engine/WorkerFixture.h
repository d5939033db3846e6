#pragma once

#include "engine/cCheck.h"
#include "platform/capture/testing/ScriptedGrabber.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "tests/engine/WorkerFakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The recording fakes around a camera worker, all writing to one journal.
struct WorkerSurroundings {
    // Gives the worker its form, main window, phone, X10 and viewers; the schedule row is left
    // to the test, which sets it when detection would.
    void wire(engine::cCheck& worker) {
        worker.setForm(&form);
        worker.setFMain(&mainWindow);
        worker.setVoice(&phone);
        worker.setIO(&x10);
        worker.setRemoteViewers(&viewers);
    }

    workerfakes::Journal journal;
    workerfakes::JournalSound sound{journal};
    workerfakes::FakeSettingsForm form;
    workerfakes::FakeMainWindow mainWindow{journal};
    workerfakes::FakeCallController phone{journal};
    workerfakes::FakeX10 x10{journal};
    workerfakes::FakeViewerList viewers;
    workerfakes::FakeSchedule schedule;
};

// A camera worker wired to recording fakes, in a program folder of its own.
class WorkerFixture : public testing::Test, public WorkerSurroundings {
public:
    WorkerFixture() {
        worker = std::make_unique<engine::cCheck>(runtime, sound, dir.path());
        wire(*worker);
        worker->setScheduleRow(&schedule);
        worker->updateSchedule();
    }

    // Connects a scripted camera whose first frame sizes the worker.
    void connect(std::shared_ptr<platform::capture::GrabbedFrame> first) {
        grabber->push(std::move(first));
        worker->setFrameSource(grabber);
        worker->resize();
        worker->setEnable(true);
    }

    // The worker's part of starting detection, with the values of `detection`.
    void startDetection() { worker->startDetection(detection); }

    void addViewer(const QString& name) {
        viewers.viewers.push_back(std::make_unique<workerfakes::FakeViewer>(journal, name));
    }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    engine::DetectionSettings detection;
    std::shared_ptr<platform::capture::ScriptedGrabber> grabber =
        std::make_shared<platform::capture::ScriptedGrabber>();
    std::unique_ptr<engine::cCheck> worker;
};
