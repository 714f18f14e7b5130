// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CancellationToken.h"

#include <map>

// Shared by every copy of a token. Ids only grow, so std::map keeps the actions in the order they
// subscribed, and cancel() runs them in that order.
struct CancellationToken::State
{
    bool cancelled = false;
    quint64 nextId = 0;
    std::map<quint64, std::function<void()>> actions;
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

void CancellationToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // An action may unsubscribe others (or itself) while we run: take them
    // out one by one.
    auto state = m_state;
    while (!state->actions.empty()) {
        auto it = state->actions.begin();
        // The action is moved out and erased before it runs, so the loop only ever touches the
        // map's current first entry, however the action changes the map.
        auto action = std::move(it->second);
        state->actions.erase(it);
        if (action)
            action();
    }
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled;
}

std::shared_ptr<void> CancellationToken::onCancel(std::function<void()> action) const
{
    // Already cancelled: the action runs now and nothing is stored, so the empty handle has
    // nothing to undo.
    if (m_state->cancelled) {
        if (action)
            action();
        return {};
    }
    const quint64 id = m_state->nextId++;
    m_state->actions.emplace(id, std::move(action));
    std::weak_ptr<State> weak = m_state;
    // The handle owns no pointer; its deleter does the unsubscribing when the last copy dies. The
    // weak reference lets a handle outlive every token harmlessly, and erasing an id that cancel()
    // already took out finds nothing.
    return std::shared_ptr<void>(nullptr, [weak, id](void *) {
        if (auto state = weak.lock())
            state->actions.erase(id);
    });
}
