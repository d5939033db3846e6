// The library's entry points: self-registration and the class factory of LineDeck.

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "voicemodem/LineDeckControl.h"

namespace voicemodem {
namespace {

// One control per process shares this module state.
TelephonyState& processState() {
    // Built on the first createInstance and kept until the process ends or the library is
    // unloaded. The factory hands each control a reference to this one object, so it must outlive
    // them all.
    static TelephonyState state;
    return state;
}

class LineDeckFactory : public platform::com::ClassFactory {
public:
    platform::com::Control* createInstance(platform::com::Site& site) override {
        return new LineDeckControl(site, processState(), makeQtLineDeckDialogs());
    }
    void release(platform::com::Control* control) override {
        // The downcast holds because createInstance makes nothing but LineDeckControl; a control
        // from another factory must not be passed in here.
        static_cast<LineDeckControl*>(control)->release();
    }
};

LineDeckFactory& factory() {
    static LineDeckFactory instance;
    return instance;
}

} // namespace
} // namespace voicemodem

TAVIX_COM_EXPORT std::int32_t TavixComRegisterServer(const char* registryPath) {
    return platform::com::registerServer(registryPath, platform::com::linedeck::classId(),
                                         QString::fromLatin1(platform::com::linedeck::ProgId),
                                         reinterpret_cast<const void*>(&TavixComRegisterServer));
}

TAVIX_COM_EXPORT std::int32_t TavixComUnregisterServer(const char* registryPath) {
    return platform::com::unregisterServer(registryPath, platform::com::linedeck::classId());
}

TAVIX_COM_EXPORT platform::com::ClassFactory* TavixComGetClassFactory(const char* classId) {
    // Null is tested first, so no ClassId is built from a null text. A null or foreign id gives
    // nullptr, and the factory is constructed only once a matching id arrives.
    if (!classId ||
        platform::com::ClassId(QString::fromLatin1(classId)) != platform::com::linedeck::classId())
        return nullptr;
    return &voicemodem::factory();
}
