// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TonesStore.h"

// Writes a tone store's observed fields as only the store itself does
// otherwise, through the same setters and their notification rules: tests
// arrange a state with it, and check each field's rule.
class TonesStoreWriter
{
public:
    explicit TonesStoreWriter(TonesStore &store)
        : m_store(store)
    {
    }

    void setSource(ToneSource source) { m_store.setSource(source); }
    void setTones(QList<CloudTone> tones) { m_store.setTones(std::move(tones)); }
    void setIsLoading(bool isLoading) { m_store.setIsLoading(isLoading); }
    void setIsSending(bool isSending) { m_store.setIsSending(isSending); }
    void setError(std::optional<QString> error) { m_store.setError(std::move(error)); }
    void setPage(qint64 page) { m_store.setPage(page); }
    void setHasMore(bool hasMore) { m_store.setHasMore(hasMore); }
    // The field only: no search runs.
    void setSearchText(QString text) { m_store.setSearchText(std::move(text)); }
    void setSelectedTone(std::optional<CloudTone> tone) { m_store.setSelectedTone(std::move(tone)); }
    void setPageImages(TonePageImages images) { m_store.setPageImages(std::move(images)); }
    void setPageCache(QHash<qint64, ToneCachedPage> cache) { m_store.setPageCache(std::move(cache)); }
    void setPageImageLoadSummary(ToneImageLoadSummary summary) { m_store.setPageImageLoadSummary(summary); }
    void setPrefetchedPage(std::optional<qint64> page) { m_store.setPrefetchedPage(page); }
    void setPendingRenderPage(std::optional<qint64> page) { m_store.setPendingRenderPage(page); }
    void setPageTransitionStartUptime(std::optional<double> uptime)
    {
        m_store.setPageTransitionStartUptime(uptime);
    }
    void setPageTransitionTrigger(QString trigger) { m_store.setPageTransitionTrigger(std::move(trigger)); }
    void setEmptyLoadingStyle(TonesStore::EmptyLoadingStyle style) { m_store.setEmptyLoadingStyle(style); }
    void removeTone(const QString &id) { m_store.removeTone(id); }
    void insertTone(const CloudTone &tone, qsizetype index) { m_store.insertTone(tone, index); }

private:
    TonesStore &m_store;
};
