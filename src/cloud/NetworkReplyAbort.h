#pragma once

#include <QPointer>

class QNetworkReply;

// Aborts `reply` on the next turn of the event loop, never inside the signal
// or timer that decided it, so a waiting coroutine never resumes there.
void abortReplyLater(const QPointer<QNetworkReply> &reply);
