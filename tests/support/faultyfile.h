#pragma once

#include <QString>

// A disk that fails under one file, in this process only: once armed, every
// read(2) of that file that reaches the offset, or every lseek(2) on it
// after the given number of successful ones, fails with EIO, whoever makes
// it (QFile included). The file is told apart by its device and inode, so
// that every descriptor open on it counts.
namespace faultyfile {

void failReadsFrom(const QString &path, qint64 offset);
void failSeeksAfter(const QString &path, int goodSeeks);
void clear();
// Calls that failed since the switch was armed.
int failures();

} // namespace faultyfile
