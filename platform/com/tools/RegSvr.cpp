// tavix-regsvr: registers or unregisters a component library in a registry file.
//
//   tavix-regsvr [-u] [--registry FILE] LIBRARY
//
// The library is loaded by its absolute path and its own entry point does the work.

#include "platform/com/Com.h"
#include "platform/com/Loader.h"
#include "platform/com/Registry.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: tavix-regsvr [-u] [--registry FILE] LIBRARY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    QByteArray registry;
    QString library;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "--registry") == 0 && i + 1 < argc) {
            registry =
                QFile::encodeName(QFileInfo(QFile::decodeName(argv[++i])).absoluteFilePath());
        } else if (argv[i][0] == '-' || !library.isEmpty()) {
            return usage();
        } else {
            library = QFile::decodeName(argv[i]);
        }
    }
    if (library.isEmpty())
        return usage();

    // The file the user names, made absolute, so the loader never searches for it.
    const QString path = QFileInfo(library).absoluteFilePath();
    QString error;
    void* handle = platform::com::loadLibrary(path, &error);
    if (!handle) {
        std::fprintf(stderr, "tavix-regsvr: %s\n", qPrintable(error));
        return 1;
    }
    const char* symbol =
        unregister ? platform::com::UnregisterServerSymbol : platform::com::RegisterServerSymbol;
    auto entry = reinterpret_cast<platform::com::RegisterServerFn>(dlsym(handle, symbol));
    if (!entry) {
        std::fprintf(stderr, "tavix-regsvr: %s has no %s\n", qPrintable(path), symbol);
        return 1;
    }
    const std::int32_t result = entry(registry.isEmpty() ? nullptr : registry.constData());
    if (result != 0) {
        std::fprintf(stderr, "tavix-regsvr: %s failed with error %d\n", symbol, result);
        return 1;
    }
    return 0;
}
