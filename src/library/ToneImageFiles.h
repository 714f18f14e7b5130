// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkDecodeSize.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

class ArtworkDecodeBudget;
class QThreadPool;

// The artwork folder on disk and the picture work that runs off the
// interface thread (decoding, reading, writing, removing).  Every function
// here is safe to run on a worker thread and never throws.
namespace ToneImageFiles {

// A picture may have at most 16 Mi pixels (4096 x 4096), and its decoding
// may take at most 64 MiB at its peak, counted from its header in the
// bytes a pixel of its format really takes and with every copy made on the
// way (ArtworkDecodeCost): a larger one is refused before it is decoded.
inline constexpr qint64 maximumPixels = 4096 * 4096;
inline constexpr qint64 maximumDecodedBytes = 64 * 1024 * 1024;
// Pictures decoded at once, at most; together they take at most
// maximumDecodedBytes too (decodingBudget()).
inline constexpr int decodingThreads = 4;

// The threads that read and decode pictures, decodingThreads of them.
QThreadPool *decodingPool();
// What every decode reserves its cost from, maximumDecodedBytes for all.
ArtworkDecodeBudget &decodingBudget();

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
// is too large.  It waits, before decoding, while the decodes under way
// hold too much of decodingBudget().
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
