#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

// The artwork folder on disk and the picture work that runs off the
// interface thread (decoding, reading, writing, removing).  Every function
// here is safe to run on a worker thread and never throws.
namespace ToneImageFiles {

// A decoded picture may take at most 64 MiB as 32-bit pixels; a larger one
// is refused before it is decoded when its header tells its size.
inline constexpr qint64 maximumDecodedBytes = 64 * 1024 * 1024;

// "ToneImages" in the application's caches folder, or in the temporary
// folder when there is none.  Not created here.
QString defaultFolder();
// Creates the folder with its parents; a failure is ignored (reads then find
// nothing and writes are lost).
void createFolder(const QString &folder);

// The file of an image address: the lowercase hexadecimal SHA-256 of the
// UTF-8 bytes of the address's text (ToneImageAddress::key), no extension.
QString fileName(const QUrl &url);
QString filePath(const QString &folder, const QUrl &url);

// The picture in `bytes`, or a null image when they are no PNG or JPEG
// picture (whatever other formats the platform reads) or the picture is too
// large.
QImage decode(const QByteArray &bytes);
// The picture in a file; a null image when it is missing, unreadable, no
// PNG or JPEG picture, too large, or longer than a download may be.
QImage readImage(const QString &path);
// Replaces the file with `bytes` as one step (a whole file or the old one),
// creating its folder when it is missing.
bool writeAtomically(const QString &path, const QByteArray &bytes);
// Removes everything in the folder, ignoring each failure.
void removeContents(const QString &folder);

} // namespace ToneImageFiles
