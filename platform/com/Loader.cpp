#include "platform/com/Loader.h"

#include "common/RuntimeError.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <map>

namespace platform::com {

namespace {

// Libraries stay loaded until exit: controls and their factories live in them.
std::map<QString, void*>& loadedLibraries() {
    static std::map<QString, void*> libraries;
    return libraries;
}

[[noreturn]] void cannotCreate(const QString& reason) {
    throw common::RuntimeError(ErrCannotCreate, QStringLiteral("Can't create object: ") + reason);
}

} // namespace

void* loadLibrary(const QString& absolutePath, QString* error) {
    // Only an absolute path: never a name the loader would look up along a search path.
    if (!absolutePath.startsWith(u'/')) {
        if (error)
            *error = QStringLiteral("not an absolute path: ") + absolutePath;
        return nullptr;
    }
    const QString key = QFileInfo(absolutePath).absoluteFilePath();
    auto& libraries = loadedLibraries();
    if (const auto it = libraries.find(key); it != libraries.end())
        return it->second;
    void* handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("cannot load");
        }
        return nullptr;
    }
    libraries.emplace(key, handle);
    return handle;
}

ComponentLoader::ComponentLoader(const QString& registryPath) : registry_(registryPath) {}

ControlPtr ComponentLoader::create(const ClassId& classId, Site& site) const {
    const auto entry = registry_.find(classId);
    if (!entry)
        cannotCreate(QStringLiteral("class not registered: ") +
                     classId.toString(QUuid::WithBraces));
    return createFrom(*entry, site);
}

ControlPtr ComponentLoader::create(const QString& progId, Site& site) const {
    const auto entry = registry_.findByProgId(progId);
    if (!entry)
        cannotCreate(QStringLiteral("class not registered: ") + progId);
    return createFrom(*entry, site);
}

ControlPtr ComponentLoader::createFrom(const RegistryEntry& entry, Site& site) const {
    QString error;
    void* handle = loadLibrary(entry.libraryPath, &error);
    if (!handle)
        cannotCreate(error);
    auto getFactory = reinterpret_cast<GetClassFactoryFn>(dlsym(handle, GetClassFactorySymbol));
    if (!getFactory)
        cannotCreate(QStringLiteral("no class factory in ") + entry.libraryPath);
    const QByteArray id = entry.classId.toString(QUuid::WithBraces).toLatin1();
    ClassFactory* factory = getFactory(id.constData());
    if (!factory)
        cannotCreate(QStringLiteral("the library does not serve ") + QString::fromLatin1(id));
    Control* control = factory->createInstance(site);
    if (!control)
        cannotCreate(QStringLiteral("the factory made nothing"));
    return ControlPtr(control, ControlRelease{factory});
}

} // namespace platform::com
