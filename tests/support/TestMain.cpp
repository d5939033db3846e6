#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

// Sanitizer settings of every test binary, built in so that they hold however a test is started.
// use_tls=0: the leak checker's tracer crashes on the dynamic thread-local blocks that libraries
// loaded at run time leave behind. The suppressions name what system libraries keep for good.
#define TAVIX_LSAN_OPTIONS "use_tls=0:print_suppressions=0:suppressions=" TAVIX_LSAN_SUPPRESSIONS
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return TAVIX_LSAN_OPTIONS;
}

extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Qt's painter spreads large fills over its pooled threads. The application's end stops them, but
// a stopped thread still holds its thread data until it has fully ended; the leak check at exit
// reads no thread-local blocks and would count that data as lost, so wait until they have ended.
static bool pooledThreadsRemain() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)")
            return true;
    }
    return false;
}

static void awaitPooledThreadsEnded() {
    const QDeadlineTimer deadline(10000);
    while (pooledThreadsRemain() && !deadline.hasExpired())
        QThread::msleep(1);
}

// Every test binary gets a QApplication so that widgets, timers and sockets work headless.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Programs a test starts (the registration tool) check for leaks the same way.
    if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", TAVIX_LSAN_OPTIONS);
    // The media framework scans its plug-ins in this process rather than in a forked helper.
    qputenv("GST_REGISTRY_FORK", "no");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    awaitPooledThreadsEnded();
    return result;
}
