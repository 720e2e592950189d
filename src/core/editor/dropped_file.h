#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include "core/data/figure_file.h"

namespace editor {

// A picture file larger than this is refused before it is read: no figure needs it, and reading
// it would stall the editor.
constexpr qint64 max_dropped_file_bytes = data::max_figure_file_bytes;

enum class DropProblem { none, no_file, unreadable, too_large };

struct DroppedFile {
    DropProblem problem = DropProblem::no_file;
    QString path;
    QByteArray bytes;
};

// Reads the first of the dropped files into memory. Only an ordinary local file is read (not a
// folder, a device or a pipe, which could block); nothing is written anywhere.
DroppedFile read_dropped_file(const QList<QUrl>& urls, qint64 limit = max_dropped_file_bytes);

}  // namespace editor
