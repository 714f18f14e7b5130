// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

// Work for a later turn of the main thread's event loop that must not be
// lost when the loop has already ended: above all the resumption of a task
// whose network reply was given up by its owner as the owner went.  Such a
// task resumes here, never inside the destructor that gave up, finds its
// owner gone and runs to its end, which frees its frame.
//
// Whoever ends the application (or a test) drains what is left once the
// services are gone and before the objects the tasks may still read (the
// clock) go.  Main thread only.
namespace PostedWorkDrain {

// Runs `work` on the next turn of the event loop, or at the next drain()
// when that comes first.
void post(std::function<void()> work);

// Work posted and not run yet.
int pending();

// Runs the posted work now, with the events and deferred deletions queued
// meanwhile (work ending a task often posts more: a finished future's
// notification, a reply's deletion), round after round until a round finds
// nothing of ours left; at most `maximumRounds` rounds.  True when nothing
// of ours is left.
bool drain(int maximumRounds = 100);

} // namespace PostedWorkDrain
