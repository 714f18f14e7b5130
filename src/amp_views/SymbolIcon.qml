import QtQuick
import Ampwright.AmpViews

// One symbol of the symbol set, drawn in one colour, `size` pixels square.
SymbolItem {
    required symbol
    property real size: Theme.bodySize

    color: Theme.primary
    width: size
    height: size
}
