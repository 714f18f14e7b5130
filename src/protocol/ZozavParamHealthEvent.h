// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The outcome of one parameter verification: the amp held something else and
// at least one parameter was sent again (`desynced`), or nothing needed
// correcting (`cleanOp`).
enum class ZozavParamHealthEvent {
    desynced,
    cleanOp,
};
