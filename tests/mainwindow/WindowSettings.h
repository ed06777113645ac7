#pragma once

#include "mainwindow/MainSettings.h"
#include "platform/registry/Registry.h"

#include <QString>

// Fresh settings for a main window on a catalogue, showing the thumbnail grid rather than the 3D view.
inline void writeWindowSettings(const QString &cataloguePath)
{
    using vimbrel::mainwindow::MainSettings;
    vimbrel::registry::Registry registry;
    registry.deleteKey(QString::fromLatin1(MainSettings::kKey));
    registry.openKey(QString::fromLatin1(MainSettings::kKey), true);
    registry.writeString(u"DataBaseFileName", cataloguePath);
    registry.writeBool(u"Is3DViewVisible", false);
    registry.closeKey();
    registry.flush();
}
