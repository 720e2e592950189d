#include "core/editor/dropped_file.h"

#include <QFile>
#include <QFileInfo>

namespace editor {

DroppedFile read_dropped_file(const QList<QUrl>& urls, qint64 limit) {
    DroppedFile dropped;
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return dropped;
    }
    dropped.path = urls.first().toLocalFile();
    const QFileInfo info(dropped.path);
    if (!info.exists()) {
        return dropped;
    }
    // QFileInfo follows links, so a link to a device is no ordinary file either.
    if (!info.isFile()) {
        dropped.problem = DropProblem::unreadable;
        return dropped;
    }
    if (info.size() > limit) {
        dropped.problem = DropProblem::too_large;
        return dropped;
    }
    QFile file(dropped.path);
    if (!file.open(QIODevice::ReadOnly)) {
        dropped.problem = DropProblem::unreadable;
        return dropped;
    }
    // The file may have grown since it was measured; never read more than the limit.
    dropped.bytes = file.read(limit + 1);
    if (dropped.bytes.size() > limit) {
        dropped.bytes.clear();
        dropped.problem = DropProblem::too_large;
        return dropped;
    }
    if (file.error() != QFileDevice::NoError) {
        dropped.bytes.clear();
        dropped.problem = DropProblem::unreadable;
        return dropped;
    }
    dropped.problem = DropProblem::none;
    return dropped;
}

}  // namespace editor
