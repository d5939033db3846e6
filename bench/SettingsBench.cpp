// The unload's 61 saves on the settings file: each written on its own (the file rewritten and
// synced every time) against one batch written once, on a file of the program's own size and
// on one that other sections have made large.
#include "platform/settings/IniSettingsStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString App = QStringLiteral("Pendrix");
const QString Section = QStringLiteral("setting");
constexpr int UnloadSaves = 61;

void unloadSaves(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    const int otherKeys = static_cast<int>(state.range(1));
    QTemporaryDir dir;
    platform::settings::IniSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    {
        platform::settings::SaveBatch seed(store);
        for (int i = 0; i < otherKeys; ++i)
            store.SaveSetting(QStringLiteral("Other"), Section, QStringLiteral("key%1").arg(i),
                              QStringLiteral("a value of some length %1").arg(i));
        seed.commit();
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (batched)
            store.beginBatch();
        for (int i = 0; i < UnloadSaves; ++i)
            store.SaveSetting(App, Section, QStringLiteral("setting%1").arg(i),
                              QString::number(round + i));
        if (batched)
            store.endBatch();
    }
}
BENCHMARK(unloadSaves)
    ->ArgNames({"batched", "otherKeys"})
    ->ArgsProduct({{0, 1}, {0, 5000}})
    ->Unit(benchmark::kMillisecond);

} // namespace
