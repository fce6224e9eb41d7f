#pragma once

#include <QDateTime>
#include <QString>

// Names of recording files. A channel's title comes from a playlist or a
// panel, so it is cleaned before it names anything on disk.
namespace recordingfile {

// The title with what file systems refuse or treat specially taken out:
// control characters, \ / : * ? " < > |, leading dots and spaces, trailing
// dots and spaces; at most 120 characters; "Channel" when nothing is left.
QString cleanTitle(const QString &title);

// "<title> <YYYY-MM-DD HH-MM>.ts", the time in the viewer's zone.
QString fileName(const QString &title, const QDateTime &start);

// A path in folder for name that names no existing file: the name itself,
// else "<base> (2).ts", "<base> (3).ts", ...
QString freePath(const QString &folder, const QString &name);

// The file a recording continues in after its stream broke off:
// "<base>-part2.ts" for part 2 of "<base>.ts".
QString partPath(const QString &firstPath, int part);

} // namespace recordingfile
