#include "platform/base/paths.h"

#include <QStandardPaths>
#include <mutex>

namespace kestrune::paths {
namespace {
std::mutex mutex;
bool overridden = false;
std::optional<QString> overrideValue;
}  // namespace

std::optional<QString> documentsDirectory()
{
    {
        std::lock_guard lock(mutex);
        if (overridden)
            return overrideValue;
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

void overrideDocumentsDirectory(std::optional<QString> directory)
{
    std::lock_guard lock(mutex);
    overridden = true;
    overrideValue = std::move(directory);
}

void clearDocumentsDirectoryOverride()
{
    std::lock_guard lock(mutex);
    overridden = false;
    overrideValue.reset();
}

}  // namespace kestrune::paths
