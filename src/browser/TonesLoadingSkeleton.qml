// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import QtQuick.Controls
import Ampwright.AmpViews
import Ampwright.Browser

// Eight placeholder cards in the tone grid's columns while a source's first
// page loads.  It takes no input.
Item {
    id: root

    required property ViewEnvironment environment

    Accessible.name: skeleton.accessibleName
    Accessible.role: Accessible.Pane

    TonesLoadingSkeletonModel {
        id: skeleton
        availableWidth: Math.max(root.width - 32, 0)
    }

    Flickable {
        anchors.fill: parent
        clip: true
        interactive: false
        enabled: false
        contentWidth: width
        contentHeight: grid.implicitHeight + 24

        Grid {
            id: grid
            x: Math.max((root.width - (skeleton.columnCount * skeleton.cardWidth
                                       + (skeleton.columnCount - 1) * 18)) / 2, 16)
            y: 12
            columns: skeleton.columnCount
            columnSpacing: 18
            rowSpacing: 18

            Repeater {
                model: skeleton.cardCount
                ToneCardSkeleton {
                    width: skeleton.cardWidth
                    environment: root.environment
                }
            }
        }
    }
}
