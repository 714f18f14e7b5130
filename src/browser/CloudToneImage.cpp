// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudToneImage.h"

#include "CachedAsyncImage.h"
#include "ToneImageAddress.h"
#include "ViewEnvironment.h"

CloudToneImage::CloudToneImage(QObject *parent)
    : ViewModel(parent)
{
}

CloudToneImage::~CloudToneImage() = default;

std::optional<QUrl> CloudToneImage::resolvedUrl(const QString &address)
{
    // ToneImageAddress decides. An address it refuses gives nothing, and the loader then shows
    // nothing.
    return ToneImageAddress::normalized(address);
}

void CloudToneImage::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
    // Before appear there is no loader, so the address is only stored; appear then starts its
    // load.
    if (m_loader)
        m_loader->setUrl(resolvedUrl(m_url));
}

QImage CloudToneImage::image() const
{
    // Without a loader the view has no picture, which leaves the placeholder showing.
    return m_loader ? m_loader->image() : QImage();
}

bool CloudToneImage::hasImage() const
{
    return m_loader && m_loader->hasImage();
}

std::optional<QUrl> CloudToneImage::loadedUrl() const
{
    return m_loader ? m_loader->url() : std::nullopt;
}

void CloudToneImage::appear()
{
    // The loader is made only when the view appears, parented to this model. Its imageChanged is
    // forwarded, which also refreshes hasImage.
    m_loader = new CachedAsyncImage(&environment()->imageCache(), this);
    connect(m_loader, &CachedAsyncImage::imageChanged, this, &CloudToneImage::imageChanged);
    m_loader->setUrl(resolvedUrl(m_url));
}
