// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneImageFiles.h"

#include "ArtworkDecodeBudget.h"
#include "ArtworkDecodeCost.h"
#include "ImageDownloader.h"
#include "ToneImageAddress.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace ToneImageFiles {

namespace {

bool tooManyPixels(const QSize &size)
{
    return qint64(size.width()) * qint64(size.height()) > maximumPixels;
}

// The raster formats artwork comes in.  Every other installed reader stays
// out of reach of the server's bytes: an SVG, for one, may draw local files
// into the picture.
bool isArtworkFormat(const QByteArray &format)
{
    return format == "png" || format == "jpeg";
}

} // namespace

QString defaultFolder()
{
    QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (caches.isEmpty())
        caches = QDir::tempPath();
    return QDir(caches).filePath(QStringLiteral("ToneImages"));
}

void createFolder(const QString &folder)
{
    (void)QDir().mkpath(folder);
}

QString fileName(const QUrl &url)
{
    const QByteArray digest
        = QCryptographicHash::hash(ToneImageAddress::key(url).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QString filePath(const QString &folder, const QUrl &url)
{
    return QDir(folder).filePath(fileName(url));
}

ArtworkDecodeBudget &decodingBudget()
{
    // Never deleted, as the pool.
    static ArtworkDecodeBudget *const budget = new ArtworkDecodeBudget(maximumDecodedBytes);
    return *budget;
}

QThreadPool *decodingPool()
{
    // Never deleted: decodes may still run as the application ends.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool();
        made->setMaxThreadCount(decodingThreads);
        return made;
    }();
    return pool;
}

QImage decode(const QByteArray &bytes, const ArtworkDecodeSize &size)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The format the contents name, checked before anything is decoded.
    if (!isArtworkFormat(reader.format()))
        return {};
    // What it costs, from the size and pixel format its header tells (PNG
    // and JPEG headers tell both): too much, and it is not decoded at all.
    const QSize announced = reader.size();
    if (!announced.isValid() || tooManyPixels(announced))
        return {};
    const ArtworkDecodeSize::Plan plan = size.plan(announced);
    const qint64 cost = ArtworkDecodeCost::peakBytes(
        reader.format(), reader.imageFormat(), announced, plan, ArtworkDecodeCost::layout(bytes));
    const std::optional<ArtworkDecodeBudget::Reservation> reserved = decodingBudget().reserve(cost);
    if (!reserved)
        return {};
    if (plan.scaledSize != announced)
        reader.setScaledSize(plan.scaledSize);
    if (plan.clip.size() != plan.scaledSize)
        reader.setScaledClipRect(plan.clip);
    QImage image = reader.read();
    if (image.isNull() || tooManyPixels(image.size()))
        return {};
    return image;
}

QImage readImage(const QString &path, const ArtworkDecodeSize &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > ImageDownloader::maximumBytes)
        return {};
    return decode(file.readAll(), size);
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    createFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void removeContents(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            (void)QDir(entry.absoluteFilePath()).removeRecursively();
        else
            (void)QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace ToneImageFiles
