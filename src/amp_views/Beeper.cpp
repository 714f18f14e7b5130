// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Beeper.h"

#include <QApplication>

Beeper::~Beeper() = default;

void Beeper::beep()
{
    QApplication::beep();
}
