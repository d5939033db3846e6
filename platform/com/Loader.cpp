#include "platform/com/Loader.h"

#include "common/RuntimeError.h"

#include <QFileInfo>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::com {

namespace {

// Libraries stay loaded until exit: controls and their factories live in them.
std::map<QString, void*>& loadedLibraries() {
    static std::map<QString, void*> libraries;
    return libraries;
}

[[noreturn]] void cannotCreate(const QString& reason) {
    throw common::RuntimeError(common::ErrCannotCreate,
                               QStringLiteral("Can't create object: ") + reason);
}

bool ownedByUserOrRoot(const struct stat& st) {
    return st.st_uid == 0 || st.st_uid == getuid();
}

bool writableByOthers(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

QString trustedLibraryPath(const QString& path, QString* error) {
    const auto refuse = [&](const QString& reason) {
        if (error)
            *error = reason + QStringLiteral(": ") + path;
        return QString();
    };
    // Only an absolute path: never a name the loader would look up along a search path.
    if (!path.startsWith(u'/'))
        return refuse(QStringLiteral("not an absolute path"));
    // Links are resolved first, so the checks below and the later dlopen use the real file, and
    // two links to one library end up with the same key.
    char resolved[PATH_MAX];
    if (!realpath(QFile::encodeName(path).constData(), resolved))
        return refuse(QStringLiteral("cannot be resolved"));
    struct stat file {};
    if (stat(resolved, &file) != 0 || !S_ISREG(file.st_mode))
        return refuse(QStringLiteral("not a regular file"));
    if (!ownedByUserOrRoot(file))
        return refuse(QStringLiteral("owned by another user"));
    if (writableByOthers(file))
        return refuse(QStringLiteral("writable by group or others"));
    // Someone who may write the folder may swap the file.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(resolved)).path());
    struct stat dir {};
    if (stat(folder.constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) || writableByOthers(dir))
        return refuse(QStringLiteral("its folder is writable by group or others"));
    return QFile::decodeName(resolved);
}

void* loadLibrary(const QString& absolutePath, QString* error) {
    // Checked before dlopen: no code of a refused file runs.
    const QString key = trustedLibraryPath(absolutePath, error);
    if (key.isEmpty())
        return nullptr;
    // The path checks have run again by this point, so a library that is already loaded is still
    // refused if its file no longer passes them.
    auto& libraries = loadedLibraries();
    if (const auto it = libraries.find(key); it != libraries.end())
        return it->second;
    // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first
    // call. RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
    // later; the entry point is looked up through the handle instead.
    void* handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            // dlerror clears its message once it has been read, so the pointer is kept and not
            // asked for twice.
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
    bool ambiguous = false;
    const auto entry = registry_.find(classId, &ambiguous);
    // The lookup returns nothing both for a duplicate and for an absent class, so the flag must be
    // tested first to give the right reason.
    if (ambiguous)
        cannotCreate(QStringLiteral("class registered more than once: ") +
                     classId.toString(QUuid::WithBraces));
    if (!entry)
        cannotCreate(QStringLiteral("class not registered: ") +
                     classId.toString(QUuid::WithBraces));
    return createFrom(*entry, site);
}

ControlPtr ComponentLoader::create(const QString& progId, Site& site) const {
    bool ambiguous = false;
    const auto entry = registry_.findByProgId(progId, &ambiguous);
    if (ambiguous)
        cannotCreate(QStringLiteral("more than one class registered as ") + progId);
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
    // A named array keeps the text alive while the library reads the raw pointer, and serves again
    // in the error message.
    const QByteArray id = entry.classId.toString(QUuid::WithBraces).toLatin1();
    ClassFactory* factory = getFactory(id.constData());
    if (!factory)
        cannotCreate(QStringLiteral("the library does not serve ") + QString::fromLatin1(id));
    Control* control = factory->createInstance(site);
    if (!control)
        cannotCreate(QStringLiteral("the factory made nothing"));
    // The deleter calls into the library when the pointer dies, which works at any later time
    // because loaded libraries are never closed here.
    return ControlPtr(control, ControlRelease{factory});
}

} // namespace platform::com
