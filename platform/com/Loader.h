#pragma once

// Host side: find a class in the registry, load its library by absolute path only and create the
// control through the library's factory. Loaded libraries stay loaded until the process exits.

#include "platform/com/Com.h"
#include "platform/com/Registry.h"

#include <QString>
#include <memory>

namespace platform::com {

// Releases a control through the factory that made it.
struct ControlRelease {
    ClassFactory* factory = nullptr;
    void operator()(Control* control) const {
        if (factory && control)
            factory->release(control);
    }
};
using ControlPtr = std::unique_ptr<Control, ControlRelease>;

// The path resolved (realpath) when it may be loaded: absolute, a regular file owned by the user
// or root, and neither the file nor its folder writable by group or others. Empty with the
// reason in error otherwise.
QString trustedLibraryPath(const QString& path, QString* error = nullptr);
// dlopen of a trusted absolute path; relative and search-path names are refused. Returns the
// handle, or null with the reason in error.
void* loadLibrary(const QString& absolutePath, QString* error = nullptr);

class ComponentLoader {
public:
    explicit ComponentLoader(const QString& registryPath = Registry::defaultPath());

    // Create the control registered under the class id (or programmatic identifier) in the
    // site. Throws common::RuntimeError 429 (can't create object) naming the reason.
    ControlPtr create(const ClassId& classId, Site& site) const;
    ControlPtr create(const QString& progId, Site& site) const;

private:
    ControlPtr createFrom(const RegistryEntry& entry, Site& site) const;
    Registry registry_;
};

} // namespace platform::com
