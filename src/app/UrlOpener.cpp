/*
 * Opens a URL with the desktop's default handler, reporting whether that succeeded.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

bool UrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
