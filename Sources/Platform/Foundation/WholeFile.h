#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

class QImage;

// Files written for the person (a saved picture, a shared text), so that each appears whole or
// not at all: the bytes go to a temporary file beside the target and only a complete file takes
// its place. Every write is checked on its own: a full disk or a file size limit can cut a write
// short with no other sign, and a buffered write that fails when flushed at the end goes unseen
// by QSaveFile::commit(). On failure nothing is left behind and a file already at the path is
// unchanged.
namespace wholefile {

VoidResult write(const QString& path, const QByteArray& bytes);
// The picture encoded as PNG, then written as above.
VoidResult writePng(const QString& path, const QImage& image);

}  // namespace wholefile
