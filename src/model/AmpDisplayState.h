// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "ToneImage.h"
#include "ToneReference.h"

#include <QString>

#include <optional>

// The one-line summary of the tone on the amp that the now-playing bar, the
// amp board and the floating panel show: a title, a picture, and either the
// tone's creator or the amp the chain uses.  A plain value derived on demand
// from the tone last sent, the live chain and whether a send is running.
struct AmpDisplayState
{
    QString name;
    std::optional<ToneImage> image;
    std::optional<QString> creatorName;
    std::optional<AmpToneModel::AmpInfo> ampInfo;

    AmpDisplayState() = default;
    AmpDisplayState(QString name, std::optional<ToneImage> image, std::optional<QString> creatorName,
        std::optional<AmpToneModel::AmpInfo> ampInfo)
        : name(std::move(name))
        , image(std::move(image))
        , creatorName(std::move(creatorName))
        , ampInfo(std::move(ampInfo))
    {
    }
    // While a send runs: "Sending…" and the picture only.  Otherwise the
    // current tone's name, picture and creator, or the live chain's name
    // ("No tone" when empty) and amp picture; the amp is named whenever
    // there is no creator to show.
    AmpDisplayState(
        const std::optional<ToneReference> &currentTone, const AmpToneModel &toneModel, bool isSending);

    friend bool operator==(const AmpDisplayState &, const AmpDisplayState &) = default;
};
