import QtQuick
import Ampwright.AmpViews

// A linear gradient from the top-left to the bottom-right corner: the window
// backgrounds of the colour themes.  The scene graph draws it from a
// Rectangle's gradient, which runs only along the Rectangle: the Rectangle
// lies along the diagonal, as long as it and as wide as the item measured
// across it, and is cut to the item.  No picture of the window's size is
// kept, on either scene graph.  With a corner `radius` it is painted
// instead (RoundedDiagonalGradient: the scene graph cannot round a turned
// fill), which suits only small surfaces.
Item {
    id: root

    property color startColor
    property color endColor
    // Rounds the corners (the rest stays transparent); 0 fills the whole item.
    property real radius: 0

    Item {
        anchors.fill: parent
        visible: root.radius <= 0
        clip: true

        Rectangle {
            id: band

            readonly property real diagonal: Math.sqrt(root.width * root.width + root.height * root.height)
            // Past the corners by a little on every side, so the pixels the
            // item's edges cut are covered whole; the stops make up for it.
            readonly property real overhang: 2

            anchors.centerIn: parent
            visible: diagonal > 0
            width: diagonal > 0 ? 2 * root.width * root.height / diagonal + 2 * overhang : 0
            height: diagonal + 2 * overhang
            // Along the diagonal: its top edge through the top-left corner,
            // its bottom edge through the bottom-right one (less the
            // overhang).
            rotation: -Math.atan2(root.width, root.height) * 180 / Math.PI
            gradient: Gradient {
                GradientStop { position: band.overhang / band.height; color: root.startColor }
                GradientStop { position: 1 - band.overhang / band.height; color: root.endColor }
            }
        }
    }

    RoundedDiagonalGradient {
        anchors.fill: parent
        visible: root.radius > 0
        startColor: root.startColor
        endColor: root.endColor
        radius: root.radius
    }
}
