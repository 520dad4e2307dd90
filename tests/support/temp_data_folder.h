#pragma once
// A temporary data folder for the lifetime of the object; removed afterwards.

#include "platform/base/paths.h"

#include <QTemporaryDir>

namespace kestrune::test {

class TempDataFolder {
public:
    TempDataFolder() { paths::overrideDataDirectory(dir_.path()); }
    ~TempDataFolder() { paths::clearDataDirectoryOverride(); }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace kestrune::test
