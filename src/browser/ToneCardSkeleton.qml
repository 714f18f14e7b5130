// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

// A placeholder card of the loading grid: the card shell with a faint
// artwork, a still light band across it, and two bars where the texts go.
// Nothing in it moves.
ToneCardContainer {
    id: root

    isSelected: false
    bodyVerticalPadding: 10

    artwork: Component {
        Rectangle {
            color: Theme.overlay(0.08, 0.08)
            radius: 12

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: Theme.overlay(0.16, 0.12) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }
    }

    content: Component {
        Column {
            spacing: 8
            Rectangle {
                width: parent.width
                height: 14
                radius: 4
                color: Theme.overlay(0.16, 0.12)
            }
            Rectangle {
                width: Math.min(110, parent.width)
                height: 12
                radius: 4
                color: Theme.overlay(0.10, 0.08)
            }
        }
    }
}
