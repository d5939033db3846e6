#pragma once

// The per-user component registry: which library file serves which class id and programmatic
// identifier. An INI-style file, `$XDG_CONFIG_HOME/Pendrix/components.ini` by default, one
// section per class id:
//
//   [{class id}]
//   ProgID=TelvaroS.LineDeck
//   Path=/absolute/path/libTelvaro.so

#include "platform/com/Com.h"

#include <QString>
#include <optional>
#include <vector>

namespace platform::com {

struct RegistryEntry {
    ClassId classId;
    QString progId;
    QString libraryPath;
};

class Registry {
public:
    explicit Registry(const QString& path = defaultPath());
    // $XDG_CONFIG_HOME/Pendrix/components.ini ($HOME/.config when the variable is unset).
    static QString defaultPath();
    const QString& path() const { return path_; }

    // A missing or unreadable file holds no entries.
    std::vector<RegistryEntry> entries() const;
    // Nothing, with ambiguous set, when more than one entry matches.
    std::optional<RegistryEntry> find(const ClassId& classId, bool* ambiguous = nullptr) const;
    std::optional<RegistryEntry> findByProgId(const QString& progId,
                                              bool* ambiguous = nullptr) const;

    // Adds or replaces the class's entry. False when the library path is not absolute, the class
    // id is null, or the file cannot be written.
    bool add(const RegistryEntry& entry);
    // False when the file cannot be written; removing an absent class succeeds.
    bool remove(const ClassId& classId);

private:
    bool write(const std::vector<RegistryEntry>& entries) const;
    QString path_;
};

// Library side of self-registration: the absolute path of the shared object holding the address
// (found from the library itself), empty when it cannot be found.
QString libraryPathOf(const void* addressInLibrary);
// Registers the class served by the library that holds addressInLibrary; registryPath null means
// the default file. Returns 0 or a run-time error number.
std::int32_t registerServer(const char* registryPath, const ClassId& classId, const QString& progId,
                            const void* addressInLibrary);
std::int32_t unregisterServer(const char* registryPath, const ClassId& classId);

} // namespace platform::com
