// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// The drawer of a ToneShare tone: its details in the drawer shell, with the
// tone's name as the title.
ToneDrawerShell {
    id: root

    required property ViewEnvironment environment
    // The listing record (a CloudTone).
    property var tone

    title: detail.viewModel.name

    DrawerToneDetail {
        id: detail
        width: parent.width
        environment: root.environment
        tone: root.tone
    }
}
