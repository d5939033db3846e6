#pragma once

#include <QString>
#include <cstdint>

namespace mainwindow {

// Values a delivered copy sets once, read from "installation.ini" beside the program at start.
struct InstallationSettings {
    // The access code an incoming caller keys in while "voicephone2" is absent or invalid.
    QString IncomingAccessCode;
    // The text the viewer password box starts with at every start.
    QString ViewerPassword;
    // The web service's base address in encoded form (decimal numbers joined by "+").
    QString WebServiceBase;
    std::int32_t EncodeExponent = 0;
    std::int32_t EncodeModulus = 0;
    std::int32_t DecodeExponent = 0;
    std::int32_t DecodeModulus = 0;
    // The help page (the help buttons add their anchor to it) and the product's page on the
    // about page: web addresses (http or https), or pages in the installation file's folder
    // given by a relative name, as file addresses.
    QString HelpAddress;
    QString ProductAddress;

    // "installation.ini" in the program's own folder.
    static QString defaultPath();
    // Throws common::RuntimeError when the file cannot be read or a value is missing or out of
    // range (the access code is four digits; exponents and moduli lie in 1..65535; the
    // pages are web addresses or relative names that stay in the file's folder).
    static InstallationSettings read(const QString& path);
};

} // namespace mainwindow
