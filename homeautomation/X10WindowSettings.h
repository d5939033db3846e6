#pragma once

#include "engine/SettingsRecord.h"

namespace homeautomation {

// The X10 window's settings record: the houses of both lists and the serial interface.
class X10WindowSettings : public engine::SettingsRecord {
public:
    X10WindowSettings(QString app, QString section);
};

} // namespace homeautomation
