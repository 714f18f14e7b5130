// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The module under which QML reads the engine's enums:
//     import Ampwright.Engine
//     ... state.kind === ZozavConnectionState.Connected
inline constexpr auto engineQmlUri = "Ampwright.Engine";

struct QMetaObject;

// Registers the enums of one meta-object (a gadget, a QObject class or a
// namespace) under `name` in the engine's module; nothing to create from QML.
void registerEngineQmlEnums(const QMetaObject &metaObject, const char *name);

// Makes the enums of the amp side readable from QML by their class names:
// AmpGainCategory, EffectCategory, ZozavAmpModel, ZozavTransportError,
// ZozavCentralState, ZozavConnectionState, ToneTransferState, AmpViewState and
// ZozavBLEManager (its ConnectionHealth).  None can be created from QML.
// Main thread, before the first QML that imports the module is loaded; later
// calls do nothing.
void registerConnectionQmlTypes();
