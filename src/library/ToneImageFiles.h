// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkDecodeSize.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

class QThreadPool;

// The artwork folder on disk and the picture work that runs off the
// interface thread (decoding, reading, writing, removing).  Every function
// here is safe to run on a worker thread and never throws.
namespace ToneImageFiles {

// A picture may take at most 64 MiB as 32-bit pixels at its own size; a
// larger one is refused before it is decoded when its header tells its size.
inline constexpr qint64 maximumDecodedBytes = 64 * 1024 * 1024;
// Pictures decoded at once.  One that is not scaled down (a long strip
// that frames show only a part of) passes through maximumDecodedBytes on its
// way to its decoded part.
inline constexpr int decodingThreads = 4;

// The threads that read and decode pictures, decodingThreads of them.
QThreadPool *decodingPool();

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

// The picture in `bytes` at `size`, or a null image when they are no PNG or
// JPEG picture (whatever other formats the platform reads) or the picture
// is too large.  Both formats are decoded straight to the smaller size, a
// row or a block at a time, never whole first.
QImage decode(const QByteArray &bytes, const ArtworkDecodeSize &size = {});
// The picture in a file at `size`; a null image when it is missing,
// unreadable, no PNG or JPEG picture, too large, or longer than a download
// may be.
QImage readImage(const QString &path, const ArtworkDecodeSize &size = {});
// Replaces the file with `bytes` as one step (a whole file or the old one),
// creating its folder when it is missing.
bool writeAtomically(const QString &path, const QByteArray &bytes);
// Removes everything in the folder, ignoring each failure.
void removeContents(const QString &folder);

} // namespace ToneImageFiles
