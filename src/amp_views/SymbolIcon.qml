import QtQuick
import Ampwright.AmpViews

// One symbol of the symbol set, drawn in one colour, `size` pixels square.
Image {
    id: icon

    required property string symbol
    property color color: Theme.primary
    property real size: Theme.bodySize

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: Symbols.source(icon.symbol, icon.color)
}
