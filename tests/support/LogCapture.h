// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

// Keeps every message logged while it lives, with its category and level,
// and passes each one on to the handler it replaced (QtTest's, so an
// expected message is still checked there).  One at a time per process.
class LogCapture
{
public:
    struct Message
    {
        QtMsgType type = QtDebugMsg;
        QString category;
        QString text;
    };

    LogCapture()
    {
        Q_ASSERT(!s_current.load());
        s_current.store(this);
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current.store(nullptr);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Message> messages() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }

    // The texts of the messages of one level in one category.
    QStringList texts(QtMsgType type, const QString &category) const
    {
        QStringList result;
        for (const Message &message : messages()) {
            if (message.type == type && message.category == category)
                result.append(message.text);
        }
        return result;
    }

    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_messages.clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *self = s_current.load();
        if (!self)
            return;
        {
            const QMutexLocker lock(&self->m_mutex);
            self->m_messages.append(
                { type, QString::fromLatin1(context.category ? context.category : ""), text });
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    static inline std::atomic<LogCapture *> s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Message> m_messages;
};
