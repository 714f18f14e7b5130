// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <algorithm>
#include <random>

// The one source of chance of a soak run: every draw comes from one seeded
// generator, converted by hand so that a seed gives the same run with any
// standard library.
class SoakRandom
{
public:
    explicit SoakRandom(quint32 seed)
        : m_generator(seed)
    {
    }
    // A stream of its own for each `stream` under one seed (one per amp
    // model, so that the models of one run meet different tones and faults).
    SoakRandom(quint32 seed, quint32 stream)
    {
        std::seed_seq sequence { seed, stream };
        m_generator.seed(sequence);
    }

    // A fraction in [0, 1).
    double fraction() { return double(m_generator()) / 4294967296.0; }
    // A whole number in [0, count); 0 when count is not positive.
    int below(int count) { return count <= 0 ? 0 : std::min(count - 1, int(fraction() * double(count))); }
    bool chance(double probability) { return fraction() < probability; }
    // A float in [low, high).
    float between(double low, double high) { return float(low + fraction() * (high - low)); }
    quint32 next() { return quint32(m_generator()); }

private:
    std::mt19937 m_generator;
};
