#pragma once
// A temporary documents folder for the lifetime of the object; removed afterwards.

#include "platform/base/paths.h"

#include <QTemporaryDir>

namespace kestrune::test {

class TempDocuments {
public:
    TempDocuments() { paths::overrideDocumentsDirectory(dir_.path()); }
    ~TempDocuments() { paths::clearDocumentsDirectoryOverride(); }
    TempDocuments(const TempDocuments&) = delete;
    TempDocuments& operator=(const TempDocuments&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace kestrune::test
